/*
 * Grants or refuses one request per call, first bringing the address's bucket up to date from the
 * time passed, so no timer is needed; one mutex guards all the buckets.
 */
#include "world/rate_limit.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kavelmir::world {

long RateLimit::take(const std::string& address, Clock::time_point now) {
    const std::lock_guard lock{mutex_};
    const auto fill = [&](Bucket& bucket) {
        const std::chrono::duration<double> elapsed = now - bucket.filled;
        bucket.tokens = std::min(burst_, bucket.tokens + elapsed.count() * perMinute_ / 60.0);
        bucket.filled = now;
    };
    // Only buckets that are full again are dropped; a new bucket starts full too, so no address
    // gains tokens by being forgotten.
    if (buckets_.size() >= kAddressesKept) {
        for (auto entry = buckets_.begin(); entry != buckets_.end();) {
            fill(entry->second);
            entry = entry->second.tokens >= burst_ ? buckets_.erase(entry) : std::next(entry);
        }
    }
    auto [place, added] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& bucket = place->second;
    if (!added) {
        fill(bucket);
    }
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return 0;
    }
    if (perMinute_ <= 0) {
        return 3600;
    }
    // At 6 a minute with 0.5 tokens left, 0.5 * 60 / 6 gives 5 seconds.
    return std::max(1L, std::lround(std::ceil((1.0 - bucket.tokens) * 60.0 / perMinute_)));
}

}  // namespace kavelmir::world
