#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

/// A periodic timer whose elapsed handler runs on its own worker thread (like .NET's
/// System.Timers.Timer). Whatever the handler shares with other threads must be made safe by its
/// owner (a mutex or atomics); to touch the scene it hops to the main thread with
/// World::BindToMainThread. Components get theirs from World::MakePeriodicTimer, which ticks with
/// game time in runs that must repeat. Start, Stop and the destructor are for the owner's thread.
///
/// Calls from the handler itself: Stop() there is a stop request (the handler is not called again
/// once it returns; the worker is joined by the next Start, Stop or the destructor on the owner's
/// thread). Start() there is logged and ignored. Destroying the timer from its own handler is
/// logged and made safe: the worker thread is detached, takes over the waiter and the handler,
/// and ends as soon as the handler returns.
class PeriodicTimer {
public:
    /// Source of the waits between ticks; the default waits in real time. Tests inject a manual
    /// one.
    class Waiter {
    public:
        virtual ~Waiter() = default;
        /// Blocks until the next tick is due or `stop` wakes it; returns false when stopping.
        /// Called on the worker thread only.
        virtual bool WaitNext(std::chrono::milliseconds interval,
                              const std::atomic<bool>& stopping) = 0;
        /// Wakes a WaitNext blocked in another thread so that it sees `stopping`. Any thread.
        virtual void Wake() = 0;
        /// Called by Start with the new run's interval before the worker's first WaitNext (forget
        /// the previous run's schedule). Owner's thread, while no worker runs.
        virtual void Reset(std::chrono::milliseconds interval) { (void)interval; }
        /// Called on the worker thread when its run ends, after its last WaitNext or handler call.
        virtual void Ended() {}
    };

    /// Real-time waiter.
    PeriodicTimer();
    /// Uses `waiter` (owned by the timer) for the waits.
    explicit PeriodicTimer(std::unique_ptr<Waiter> waiter);
    /// Stops and joins.
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    /// Starts ticking every `interval`; `elapsed` runs on the worker thread. Restarts if already
    /// running.
    void Start(std::chrono::milliseconds interval, std::function<void()> elapsed);
    /// Stops and joins; after it returns the handler never runs again. Safe to call twice. From
    /// the handler itself it only requests the stop (see the class comment).
    void Stop();
    /// True between Start and Stop.
    bool IsRunning() const;

private:
    struct Worker;
    static void Run(Worker* worker);
    bool OnWorkerThread() const;
    void Join();

    std::unique_ptr<Waiter> m_Waiter;
    std::unique_ptr<Worker> m_Worker;
};

/// The default waiter: ticks every interval of real (steady) time, at a fixed rate; when a
/// handler overruns, the next tick is due an interval after it returns.
class RealTimeWaiter final : public PeriodicTimer::Waiter {
public:
    /// Waits until the next tick is due; false as soon as `stopping` is set and Wake is called.
    bool WaitNext(std::chrono::milliseconds interval, const std::atomic<bool>& stopping) override;
    /// Wakes the waiting worker.
    void Wake() override;
    /// Forgets the schedule: the next tick is an interval after the next WaitNext.
    void Reset(std::chrono::milliseconds interval) override;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Wakeup;
    std::chrono::steady_clock::time_point m_Next{};
    bool m_Scheduled = false;
};

/// Manual waiter for tests: each Tick() releases exactly one elapsed call, and WaitForHandled(n)
/// blocks (condition variable, no sleeps) until n handler calls have completed. Tick and the
/// queries may be called from any thread.
class ManualTimerWaiter final : public PeriodicTimer::Waiter {
public:
    /// Releases one elapsed call (ticks given before Start are kept for it).
    void Tick(int count = 1);
    /// Blocks until `count` handler calls have completed in total; false after `timeout`.
    bool WaitForHandled(int count, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    /// The handler calls completed so far.
    int Handled() const;
    /// The interval of the latest WaitNext (zero before the first).
    std::chrono::milliseconds LastInterval() const;

    /// Worker side: counts the previous call as handled, then waits for a released tick.
    bool WaitNext(std::chrono::milliseconds interval, const std::atomic<bool>& stopping) override;
    /// Wakes the waiting worker.
    void Wake() override;
    /// Drops a released call that a stop kept from running.
    void Reset(std::chrono::milliseconds interval) override;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Released = 0;
    int m_Consumed = 0;
    int m_Handled = 0;
    bool m_InHandler = false;
    std::chrono::milliseconds m_LastInterval{0};
};

}  // namespace platform
