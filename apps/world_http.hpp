#pragma once
// Requests to a world table over HTTPS (or HTTP to this machine's loopback),
// with the system's certificates and no redirects: one request and its whole
// answer at a time, within a deadline. Everything an answer holds is outside
// input; the callers check it before they use it.

#include <optional>
#include <string>
#include <string_view>

#include "apps/world_address.hpp"

namespace kavelmir {

struct HttpRequest {
    std::string_view method = "GET";  // "GET" or "POST"
    std::string path;                 // after the address's base: "/v1/health"
    std::string_view accept = "application/json";
    std::optional<std::string> secret;  // sent as "Authorization: Bearer ..."
    std::optional<std::string> body;
    std::string_view contentType = "application/json";
};

[[nodiscard]] HttpRequest getRequest(std::string path, std::string_view accept = "application/json");
[[nodiscard]] HttpRequest postRequest(std::string path, std::string body, std::string_view contentType,
                                      std::optional<std::string> secret = std::nullopt);

struct HttpAnswer {
    long status = 0;  // 0 when no answer came
    std::string body;
    std::string retryAfter;  // the Retry-After header's value, when there is one
    // Why no answer came (the network, the name, the certificate, the
    // deadline), in one line; empty when one did.
    std::string failure;
};

[[nodiscard]] HttpAnswer sendRequest(const WorldAddress& address, const HttpRequest& request);

}  // namespace kavelmir
