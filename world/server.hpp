#pragma once
// The HTTP/1.1 side of the service: asynchronous (Boost.Beast), every read
// and write under a deadline, connections counted per address, the API's
// work done on threads of its own so that a slow database never holds the
// threads that read and write.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "world/api.hpp"

namespace kavelmir::world {

struct ServerLimits {
    std::size_t bodyBytes = std::size_t{64} << 10;
    std::size_t headerBytes = 8 << 10;
    std::chrono::milliseconds headerDeadline{10'000};   // the whole header, from the first byte asked for
    std::chrono::milliseconds requestDeadline{30'000};  // a whole request and its answer
    std::chrono::milliseconds idle{15'000};             // between requests on one connection
    std::size_t connectionsPerAddress = 64;
    std::size_t connections = 10'000;
};

struct ServerOptions {
    std::string listen = "127.0.0.1";
    unsigned short port = 8026;
    // The one peer whose X-Forwarded-For names the client.
    std::optional<std::string> trustedProxy;
    ServerLimits limits;
    int networkThreads = 2;
    int apiThreads = 8;
};

// Serves until SIGINT or SIGTERM; prints "kavelmir-world: listening on
// http://ADDRESS:PORT/" on standard output once it listens. The status for
// the program to end with.
int serve(Api& api, const ServerOptions& options);

// Raises the soft limit of open files to the hard one; the limit it is now.
std::size_t raiseOpenFilesLimit();

}  // namespace kavelmir::world
