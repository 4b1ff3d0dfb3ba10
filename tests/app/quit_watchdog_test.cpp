/*
 * Drives a QuitWatchdog with a callback that counts in Outcome, once where the grace runs out and
 * once where it must stay silent. The callback runs on the watchdog's thread, so the count is read
 * under the mutex.
 */
#include "app/quit_watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// What the watchdog did, as its thread reports it.
struct Outcome {
    std::mutex mutex;
    std::condition_variable changed;
    int stuck = 0;

    void Stuck() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++stuck;
        }
        changed.notify_all();
    }
    bool WaitStuck() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also covers a callback that fired before the wait began, and the limit
        // turns a hang into a failure.
        return changed.wait_for(lock, 60s, [this] { return stuck > 0; });
    }
};

std::atomic<QuitWatchdog*> g_Signalled{nullptr};

extern "C" void RequestFromSignal(int) {
    if (QuitWatchdog* watchdog = g_Signalled.load()) watchdog->Request();
}

TEST(QuitWatchdog, ALoopStillRunningAfterTheGraceIsStuck) {
    Outcome outcome;
    QuitWatchdog watchdog(0ms, [&] { outcome.Stuck(); });
    // The request comes as the game's does: from a signal handler.
    g_Signalled = &watchdog;
    // raise returns only after the handler has run, so the old handler and the null pointer can be
    // restored straight away.
    const auto previous = std::signal(SIGUSR1, RequestFromSignal);
    std::raise(SIGUSR1);
    std::signal(SIGUSR1, previous);
    g_Signalled = nullptr;
    EXPECT_TRUE(outcome.WaitStuck());
    watchdog.Ended();
    std::lock_guard<std::mutex> lock(outcome.mutex);
    EXPECT_EQ(outcome.stuck, 1);
}

TEST(QuitWatchdog, ALoopThatEndsInTimeOrIsNeverAskedToIsLeftAlone) {
    Outcome outcome;
    {
        QuitWatchdog asked(1h, [&] { outcome.Stuck(); });
        asked.Request();
        asked.Ended();
        QuitWatchdog neverAsked(0ms, [&] { outcome.Stuck(); });
    }  // both threads are joined here
    std::lock_guard<std::mutex> lock(outcome.mutex);
    EXPECT_EQ(outcome.stuck, 0);
}

}  // namespace
