#pragma once
// The world table's HTTP API, apart from the wire: a request in, a response
// out. Every answer that is not a file of the site is JSON (or the board as
// text or as a table file); every error a status with {"error": reason}.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pqxx/connection>

#include "world/rate_limit.hpp"

namespace kavelmir::world {

struct Request {
    std::string method;  // "GET"
    std::string target;  // "/v1/runs/7?x=y"
    std::string body;
    std::string authorization;
    std::string accept;
    std::string client;  // the address the limits count
};

struct Response {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct ApiLimits {
    double claimsPerMinute = 6;
    double claimsBurst = 6;
    double runsPerMinute = 60;
    double runsBurst = 60;
};

// The Content-Security-Policy of the site's pages.
inline constexpr const char* kSitePolicy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; style-src 'self'; "
    "img-src 'self'; base-uri 'none'; form-action 'none'";

class Api {
public:
    Api(std::string database, std::optional<std::filesystem::path> site, const ApiLimits& limits);
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;
    ~Api();

    // Safe to call from several threads at once: each thread has a
    // connection of its own, opened again after the database was away.
    [[nodiscard]] Response handle(const Request& request);

private:
    [[nodiscard]] Response route(const Request& request, pqxx::connection& connection);
    [[nodiscard]] Response siteFile(const Request& request) const;

    std::string database_;
    std::optional<std::filesystem::path> site_;
    RateLimit claims_;
    RateLimit runs_;
    // Connections kept open between requests, each taken by one thread at a
    // time.
    std::mutex poolMutex_;
    // Whether the last request found the database away: said once a change.
    bool databaseAway_ = false;
    std::vector<std::unique_ptr<pqxx::connection>> pool_;
};

}  // namespace kavelmir::world
