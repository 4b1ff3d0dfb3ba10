#include "server/rate_limiter.h"

#include <algorithm>

namespace server {
namespace {

/// A shard is also swept whenever it has doubled since its last sweep (and holds at least this
/// many buckets), so that a flood of new clients within one refill time cannot grow it unchecked.
constexpr std::size_t kMinSweepSize = 1024;
constexpr double kMaxRefill = 7 * 24 * 3600.0;

}  // namespace

RateLimiter::RateLimiter(double perSecond, double burst, Clock clock)
    : m_PerSecond(perSecond), m_Burst(std::max(burst, 1.0)), m_Clock(std::move(clock)) {
    // Capped so that an absurd burst over a tiny rate cannot overflow the clock's duration.
    const double refillSeconds = m_PerSecond > 0 ? std::min(m_Burst / m_PerSecond, kMaxRefill) : 0;
    m_RefillTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(refillSeconds));
    const TimePoint now = m_Clock();
    for (Shard& shard : m_Shards) {
        shard.nextSweep = now + m_RefillTime;
        shard.sweepAtSize = kMinSweepSize;
    }
}

bool RateLimiter::Allow(std::string_view key) {
    if (!(m_PerSecond > 0)) return true;
    Shard& shard = m_Shards[std::hash<std::string_view>{}(key) % kShards];
    const TimePoint now = m_Clock();
    std::lock_guard lock(shard.mutex);
    if (now >= shard.nextSweep || shard.buckets.size() >= shard.sweepAtSize) Sweep(shard, now);

    auto [it, added] = shard.buckets.try_emplace(std::string(key), Bucket{m_Burst, now});
    Bucket& bucket = it->second;
    if (!added && now > bucket.updated) {
        const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min(m_Burst, bucket.tokens + elapsed * m_PerSecond);
        bucket.updated = now;
    }
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

std::size_t RateLimiter::BucketCount() const {
    std::size_t count = 0;
    for (const Shard& shard : m_Shards) {
        std::lock_guard lock(shard.mutex);
        count += shard.buckets.size();
    }
    return count;
}

void RateLimiter::Sweep(Shard& shard, TimePoint now) {
    std::erase_if(shard.buckets,
                  [&](const auto& entry) { return now - entry.second.updated >= m_RefillTime; });
    shard.nextSweep = now + m_RefillTime;
    shard.sweepAtSize = std::max(kMinSweepSize, 2 * shard.buckets.size());
}

}  // namespace server
