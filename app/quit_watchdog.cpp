/*
 * Calls onStuck when a requested quit has not ended within the grace time: a thread sleeps on a
 * semaphore until Request, then waits on a condition variable for Ended.
 */
#include "app/quit_watchdog.h"

#include <cerrno>
#include <utility>

QuitWatchdog::QuitWatchdog(std::chrono::milliseconds grace, std::function<void()> onStuck)
    : m_Grace(grace), m_OnStuck(std::move(onStuck)) {
    sem_init(&m_Requested, 0, 0);
    m_Thread = std::thread([this] { Watch(); });
}

QuitWatchdog::~QuitWatchdog() {
    Ended();
    m_Thread.join();
    sem_destroy(&m_Requested);
}

// Only posts the semaphore, which POSIX allows inside a signal handler; locking a mutex there is
// not allowed.
void QuitWatchdog::Request() noexcept {
    sem_post(&m_Requested);
}

void QuitWatchdog::Ended() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Ended) return;
        m_Ended = true;
    }
    m_EndedSignal.notify_all();
    sem_post(&m_Requested);  // wakes the thread when no quit was ever asked for
}

void QuitWatchdog::Watch() {
    while (sem_wait(&m_Requested) != 0 && errno == EINTR) {
    }
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_EndedSignal.wait_for(lock, m_Grace, [this] { return m_Ended; })) return;
    // Unlocked first, so that Ended can take the mutex while onStuck runs.
    lock.unlock();
    m_OnStuck();
}
