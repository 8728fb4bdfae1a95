#pragma once
// A small JSON reader for the reference screens: values, arrays, objects,
// strings with every escape (\u escapes become UTF-8). Malformed input throws
// std::runtime_error with the offset where reading stopped.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kavelmir {

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };

    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0.0;
    std::string string;
    std::vector<JsonValue> array;
    // An object's members in file order: names[i] names values[i].
    std::vector<std::string> names;
    std::vector<JsonValue> values;

    [[nodiscard]] bool isNull() const { return kind == Kind::null; }
    // The member `key`; throws std::runtime_error when it is missing or this
    // is not an object.
    [[nodiscard]] const JsonValue& operator[](std::string_view key) const;
    [[nodiscard]] const JsonValue* find(std::string_view key) const;
};

[[nodiscard]] JsonValue parseJson(std::string_view text);
[[nodiscard]] JsonValue readJsonFile(const std::filesystem::path& path);

}  // namespace kavelmir
