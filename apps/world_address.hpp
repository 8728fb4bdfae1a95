#pragma once
// The address of a world table as the player gives it to --world: checked
// before anything is sent, since the player's secret goes to it. Only
// https:// goes out to the network; plain http:// only to this machine's own
// loopback addresses, where nothing travels in the clear.

#include <string>
#include <string_view>

namespace kavelmir {

struct WorldAddress {
    std::string base;     // "https://scores.example.org/world": scheme and host in lower case, no "/" at the end
    std::string keyName;  // the same as a file name: "scores.example.org-443-world"
    bool loopback = false;
    std::string error;  // why the address cannot be used; empty when it can
};

[[nodiscard]] WorldAddress parseWorldAddress(std::string_view url);

// Whether `host` (as a URL writes it: "127.0.0.1", "[::1]", "localhost") is
// this machine's own loopback.
[[nodiscard]] bool isLoopbackHost(std::string_view host);

}  // namespace kavelmir
