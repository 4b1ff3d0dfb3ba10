// The per-client token buckets, driven by a clock the test moves.

#include "server/rate_limiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace server {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

/// A clock that moves only when the test says so.
struct ManualClock {
    TimePoint now{};
    RateLimiter::Clock Reader() {
        return [this] { return now; };
    }
};

int Allowed(RateLimiter& limiter, const std::string& key, int tries) {
    int allowed = 0;
    for (int i = 0; i < tries; ++i) allowed += limiter.Allow(key) ? 1 : 0;
    return allowed;
}

TEST(ServerRateLimiter, ABurstThenTheRateForEachKey) {
    ManualClock clock;
    RateLimiter limiter(2, 3, clock.Reader());
    EXPECT_EQ(Allowed(limiter, "greedy", 10), 3);
    EXPECT_EQ(Allowed(limiter, "polite", 1), 1);  // another key has its own bucket

    clock.now += 500ms;  // one request's worth at 2 per second
    EXPECT_EQ(Allowed(limiter, "greedy", 10), 1);
    clock.now += 250ms;  // half a request: not yet
    EXPECT_FALSE(limiter.Allow("greedy"));
    clock.now += 250ms;
    EXPECT_TRUE(limiter.Allow("greedy"));

    clock.now += 1h;  // a long rest refills only up to the burst
    EXPECT_EQ(Allowed(limiter, "greedy", 10), 3);
    clock.now -= 10s;  // a clock that steps back gives nothing
    EXPECT_FALSE(limiter.Allow("greedy"));
}

TEST(ServerRateLimiter, ABurstBelowOneStillLetsOneThrough) {
    ManualClock clock;
    RateLimiter limiter(1, 0, clock.Reader());
    EXPECT_EQ(Allowed(limiter, "k", 5), 1);
}

TEST(ServerRateLimiter, DropsBucketsThatRefilledAndKeepsTheOthers) {
    ManualClock clock;
    RateLimiter limiter(1, 2, clock.Reader());  // empty to full in 2 s
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(limiter.Allow("old" + std::to_string(i)));
    EXPECT_EQ(Allowed(limiter, "greedy", 5), 2);
    EXPECT_EQ(limiter.BucketCount(), 3001u);

    // Half way: nothing is full yet, so nothing is forgotten; greedy has one request back.
    clock.now += 1s;
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(limiter.Allow("mid" + std::to_string(i)));
    EXPECT_EQ(limiter.BucketCount(), 6001u);
    EXPECT_EQ(Allowed(limiter, "greedy", 5), 1);

    // Past the refill time of the first wave, new clients sweep it out of every shard.
    clock.now += 1500ms;
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(limiter.Allow("new" + std::to_string(i)));
    // "old" is full again and gone; "mid" and greedy, drained at 1 s, are still held.
    EXPECT_EQ(limiter.BucketCount(), 6001u);
    EXPECT_EQ(Allowed(limiter, "greedy", 5), 1);
}

TEST(ServerRateLimiter, ManyNewClientsAtOnceKeepTheirBuckets) {
    // Sweeps by size must not reset a client that is still drained.
    ManualClock clock;
    RateLimiter limiter(1, 1, clock.Reader());
    ASSERT_TRUE(limiter.Allow("greedy"));
    for (int i = 0; i < 100'000; ++i) limiter.Allow(std::to_string(i));
    EXPECT_FALSE(limiter.Allow("greedy"));
    EXPECT_EQ(limiter.BucketCount(), 100'001u);
}

TEST(ServerRateLimiterThreaded, OneBudgetHoldsAcrossThreads) {
    constexpr int kThreads = 8;
    constexpr int kTries = 2000;
    constexpr double kBurst = 100;
    // Every call moves the clock by a microsecond, so refills and sweeps run on all threads.
    std::atomic<int64_t> ticks{0};
    RateLimiter limiter(1000, kBurst, [&ticks] {
        return TimePoint(std::chrono::microseconds(ticks.fetch_add(1)));
    });
    std::atomic<int> sharedAllowed{0};
    std::vector<int> ownAllowed(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTries; ++i) {
                if (limiter.Allow("shared")) ++sharedAllowed;
                if (limiter.Allow("own" + std::to_string(t))) ++ownAllowed[t];
                limiter.Allow("passer-by" + std::to_string(t * kTries + i));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    // Within the burst plus what the clock's whole run refilled, and never less than the burst.
    const double elapsedSeconds = static_cast<double>(ticks.load()) / 1e6;
    const int most = static_cast<int>(kBurst + elapsedSeconds * 1000) + 1;
    EXPECT_GE(sharedAllowed.load(), kBurst);
    EXPECT_LE(sharedAllowed.load(), most);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_GE(ownAllowed[t], kBurst);
        EXPECT_LE(ownAllowed[t], most);
    }
}

}  // namespace
}  // namespace server
