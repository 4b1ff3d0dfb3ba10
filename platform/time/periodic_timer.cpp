/*
 * Runs a handler on a worker thread, with one Worker per run and the waits between ticks left to a
 * Waiter. Start ends any earlier run, resets the waiter and launches Run, which alternates
 * WaitNext and the handler until a stop is seen. Stop sets the flag, wakes the waiter and joins. A
 * thread-local pointer detects calls made from the handler, since a thread cannot join itself.
 */
#include "platform/time/periodic_timer.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/log/log.h"

namespace platform {

/// One run of the timer: what the worker thread uses. Owned by the timer, or by the worker thread
/// itself once the timer was destroyed from its own handler (`orphaned`).
struct PeriodicTimer::Worker {
    Waiter* waiter = nullptr;
    std::unique_ptr<Waiter> ownedWaiter;  // set when orphaned
    std::chrono::milliseconds interval{};
    std::function<void()> elapsed;
    std::atomic<bool> stopping{false};
    bool orphaned = false;  // written and read on the worker thread only
    std::mutex startMutex;  // held while `thread` is assigned, so the worker sees it complete
    std::thread thread;
};

namespace {
/// The run whose worker is the current thread (null on every other thread).
thread_local const void* t_CurrentWorker = nullptr;
}  // namespace

PeriodicTimer::PeriodicTimer() : PeriodicTimer(std::make_unique<RealTimeWaiter>()) {}

PeriodicTimer::PeriodicTimer(std::unique_ptr<Waiter> waiter) : m_Waiter(std::move(waiter)) {
    if (!m_Waiter) m_Waiter = std::make_unique<RealTimeWaiter>();
}

PeriodicTimer::~PeriodicTimer() {
    if (OnWorkerThread()) {
        Log::Error(
            "PeriodicTimer: destroyed from its own handler; its thread ends when the handler "
            "returns");
        // Run is still using the Worker, so ownership leaves the timer here and Run deletes it at
        // its end.
        Worker* worker = m_Worker.release();
        worker->stopping.store(true);
        // Run still calls Ended on the waiter after the timer is gone, so the waiter must move
        // along.
        worker->ownedWaiter = std::move(m_Waiter);
        worker->waiter = worker->ownedWaiter.get();
        worker->orphaned = true;
        worker->thread.detach();
        return;
    }
    Stop();
}

void PeriodicTimer::Start(std::chrono::milliseconds interval, std::function<void()> elapsed) {
    if (OnWorkerThread()) {
        Log::Error("PeriodicTimer: Start() called from its own handler; ignored");
        return;
    }
    // This also joins a run that its own handler stopped. It comes before the handler check, so
    // Start with an empty handler still ends the previous run.
    Stop();
    if (!elapsed) {
        Log::Warning("PeriodicTimer: Start() without a handler; not started");
        return;
    }
    if (interval < std::chrono::milliseconds(1)) {
        Log::Warning("PeriodicTimer: interval of " + std::to_string(interval.count()) +
                     " ms; using 1 ms");
        interval = std::chrono::milliseconds(1);
    }
    // Reset needs the old worker joined and the new one not yet started.
    m_Waiter->Reset(interval);
    m_Worker = std::make_unique<Worker>();
    m_Worker->waiter = m_Waiter.get();
    m_Worker->interval = interval;
    m_Worker->elapsed = std::move(elapsed);
    const std::lock_guard lock(m_Worker->startMutex);
    m_Worker->thread = std::thread(&PeriodicTimer::Run, m_Worker.get());
}

void PeriodicTimer::Stop() {
    if (!m_Worker) return;
    m_Worker->stopping.store(true);
    if (OnWorkerThread()) return;  // a request from the handler: joined later on the owner's side
    Join();
}

bool PeriodicTimer::IsRunning() const {
    return m_Worker && !m_Worker->stopping.load();
}

// Takes the Worker rather than the timer, because the handler may destroy the timer while this
// loop is running.
void PeriodicTimer::Run(Worker* worker) {
    { const std::lock_guard lock(worker->startMutex); }
    t_CurrentWorker = worker;
    while (worker->waiter->WaitNext(worker->interval, worker->stopping)) {
        // A stop may arrive after WaitNext has granted the tick.
        if (worker->stopping.load()) break;
        // An exception leaving a thread function would terminate the process; here it is logged
        // and ticking goes on.
        try {
            worker->elapsed();
        } catch (const std::exception& error) {
            Log::Error(std::string("PeriodicTimer: the handler threw: ") + error.what());
        } catch (...) {
            Log::Error("PeriodicTimer: the handler threw");
        }
        if (worker->orphaned) break;
    }
    // Must precede the delete below, which frees an orphaned run's waiter too. Other Workers are
    // freed by Join.
    worker->waiter->Ended();
    t_CurrentWorker = nullptr;
    if (worker->orphaned) delete worker;
}

bool PeriodicTimer::OnWorkerThread() const {
    return m_Worker && t_CurrentWorker == m_Worker.get();
}

void PeriodicTimer::Join() {
    // Callers set `stopping` first; otherwise the woken worker would go back to waiting and the
    // join would block.
    m_Waiter->Wake();
    if (m_Worker->thread.joinable()) m_Worker->thread.join();
    m_Worker.reset();
}

bool RealTimeWaiter::WaitNext(std::chrono::milliseconds interval,
                              const std::atomic<bool>& stopping) {
    std::unique_lock lock(m_Mutex);
    const auto now = std::chrono::steady_clock::now();
    if (!m_Scheduled) {
        m_Next = now + interval;
        m_Scheduled = true;
    } else {
        // With a 100 ms interval and a tick at 100, a 30 ms handler leaves the next at 200. One
        // that returns at 350 has missed 200, so the next is at 450 and missed ticks are not made
        // up.
        m_Next += interval;
        if (m_Next < now) m_Next = now + interval;
    }
    return !m_Wakeup.wait_until(lock, m_Next, [&] { return stopping.load(); });
}

// Passing through the mutex means the worker has either yet to check `stopping` or is already
// waiting, so the notification cannot fall between the two.
void RealTimeWaiter::Wake() {
    { const std::lock_guard lock(m_Mutex); }
    m_Wakeup.notify_all();
}

void RealTimeWaiter::Reset(std::chrono::milliseconds) {
    const std::lock_guard lock(m_Mutex);
    m_Scheduled = false;
}

void ManualTimerWaiter::Tick(int count) {
    const std::lock_guard lock(m_Mutex);
    m_Released += count;
    m_Changed.notify_all();
}

// Counts are totals over the waiter's life, since Reset does not clear them.
bool ManualTimerWaiter::WaitForHandled(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_Mutex);
    return m_Changed.wait_for(lock, timeout, [&] { return m_Handled >= count; });
}

int ManualTimerWaiter::Handled() const {
    const std::lock_guard lock(m_Mutex);
    return m_Handled;
}

std::chrono::milliseconds ManualTimerWaiter::LastInterval() const {
    const std::lock_guard lock(m_Mutex);
    return m_LastInterval;
}

bool ManualTimerWaiter::WaitNext(std::chrono::milliseconds interval,
                                 const std::atomic<bool>& stopping) {
    std::unique_lock lock(m_Mutex);
    m_LastInterval = interval;
    // Coming back here is the sign that the previous handler call returned. After Tick(2), the
    // first wait consumes 1, the second makes handled 1 and consumed 2, and the third makes
    // handled 2 and blocks.
    if (m_InHandler) {
        m_InHandler = false;
        ++m_Handled;
        m_Changed.notify_all();
    }
    m_Changed.wait(lock, [&] { return stopping.load() || m_Released > m_Consumed; });
    // A stop wins over released ticks, which stay unconsumed for the next run.
    if (stopping.load()) return false;
    ++m_Consumed;
    m_InHandler = true;
    return true;
}

void ManualTimerWaiter::Wake() {
    const std::lock_guard lock(m_Mutex);
    m_Changed.notify_all();
}

void ManualTimerWaiter::Reset(std::chrono::milliseconds) {
    const std::lock_guard lock(m_Mutex);
    // Left set, the flag would make the next run's first WaitNext count a call from the previous
    // run.
    m_InHandler = false;
}

}  // namespace platform
