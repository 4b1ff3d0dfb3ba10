#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/time/periodic_timer.h"

namespace platform {

/// Makes periodic timers tick with the frame loop's game time instead of real time, for runs whose
/// outcome must repeat (headless runs, a fixed wall clock). Each timer keeps its worker thread, so
/// its handler runs where it would in a window; the frame loop releases each due tick and waits
/// until the handler has returned, so ticks fall on the same frames in every run. Handlers must
/// therefore never wait for the main thread. Owned by the world; it must outlive its timers.
class GameTimeTimers {
public:
    GameTimeTimers() = default;
    GameTimeTimers(const GameTimeTimers&) = delete;
    GameTimeTimers& operator=(const GameTimeTimers&) = delete;

    /// A waiter for a PeriodicTimer that waits in this game time. Any thread.
    std::unique_ptr<PeriodicTimer::Waiter> MakeWaiter();
    /// Moves game time to `seconds` and runs every tick that falls due, timer by timer in the
    /// order they were started, each handler to its end before the next. Main thread, once a
    /// frame; time never goes back.
    void AdvanceTo(double seconds);
    /// The game time of the latest AdvanceTo (0 before the first).
    double Now() const;
    /// Timers started and not yet stopped.
    size_t RunningCount() const;

private:
    class Waiter;
    struct Slot {
        double start = 0;     // game time of Start
        double interval = 0;  // seconds
        int64_t released = 0;
        int64_t consumed = 0;
        int64_t handled = 0;
        bool inHandler = false;
    };

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<uint64_t, Slot> m_Slots;  // by start order; one per running timer
    uint64_t m_NextId = 1;
    double m_Now = 0;
};

}  // namespace platform
