#pragma once
// The schema's migrations, in the order they are applied: the files of
// world/migrations/, built into the program so that a service anywhere
// carries the schema it expects.

#include <span>
#include <string_view>

namespace kavelmir::world {

struct Migration {
    int version = 0;
    std::string_view name;
    std::string_view sql;
};

[[nodiscard]] std::span<const Migration> migrations();

}  // namespace kavelmir::world
