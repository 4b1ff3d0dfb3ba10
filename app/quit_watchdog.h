#pragma once

#include <semaphore.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/// Ends a game that does not leave its frame loop soon after a quit request, whatever the frame
/// is stuck in: a stop signal must always stop the process. Its own thread waits for Request(),
/// then for Ended() at most `grace`; past that it runs `onStuck` (which ends the process).
class QuitWatchdog {
public:
    /// Starts the watching thread; `onStuck` runs on it, at most once.
    QuitWatchdog(std::chrono::milliseconds grace, std::function<void()> onStuck);
    /// Ended(), then waits for the thread.
    ~QuitWatchdog();
    QuitWatchdog(const QuitWatchdog&) = delete;
    QuitWatchdog& operator=(const QuitWatchdog&) = delete;

    /// A quit was asked for; the grace starts. Safe in a signal handler (it only posts a
    /// semaphore); any thread.
    void Request() noexcept;
    /// The frame loop has ended; `onStuck` will not run any more. Any thread but the watchdog's.
    void Ended();

private:
    void Watch();

    const std::chrono::milliseconds m_Grace;
    const std::function<void()> m_OnStuck;
    sem_t m_Requested;
    std::mutex m_Mutex;
    std::condition_variable m_EndedSignal;
    bool m_Ended = false;  // guarded by m_Mutex
    std::thread m_Thread;  // last: it starts once everything above is ready
};
