#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

/// Token buckets, one per client key: a client may send `burst` requests at once, then
/// `perSecond` on average. Safe to call from any thread; keys are spread over shards with a lock
/// each, so threads serving different clients rarely wait for one another.
///
/// A bucket left alone long enough to fill up again is the same as no bucket, so such idle
/// buckets are dropped: memory follows the clients active lately, not every client ever seen.
class RateLimiter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// A `perSecond` of 0 lets everything through; a `burst` below 1 is taken as 1 so that a client
    /// can send at all. `clock` is read on every call (tests drive it).
    RateLimiter(double perSecond, double burst, Clock clock = &std::chrono::steady_clock::now);

    /// Takes one request from the key's bucket: false when the bucket is empty.
    bool Allow(std::string_view key);

    /// Buckets held at the moment (idle ones may not have been dropped yet).
    std::size_t BucketCount() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Bucket {
        double tokens = 0;
        TimePoint updated;
    };
    struct alignas(64) Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
        TimePoint nextSweep;
        std::size_t sweepAtSize = 0;
    };
    static constexpr std::size_t kShards = 32;

    void Sweep(Shard& shard, TimePoint now);

    double m_PerSecond;
    double m_Burst;
    std::chrono::steady_clock::duration m_RefillTime{};  ///< from empty to full
    Clock m_Clock;
    std::array<Shard, kShards> m_Shards;
};

}  // namespace server
