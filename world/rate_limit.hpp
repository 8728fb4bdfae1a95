#pragma once
// A rate limit per client address: a bucket of `burst` tokens for each
// address, filled at `perMinute` a minute; a request takes one.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kavelmir::world {

class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    RateLimit(double perMinute, double burst) : perMinute_(perMinute), burst_(burst) {}

    // 0 when the request may go on (its token taken), else the whole
    // seconds until the address has a token again.
    [[nodiscard]] long take(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point filled;
    };
    // Past this many addresses the full buckets are forgotten.
    static constexpr std::size_t kAddressesKept = 100'000;

    double perMinute_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace kavelmir::world
