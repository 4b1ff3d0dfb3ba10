#include "platform/time/game_time_timers.h"

#include <cmath>

#include "platform/time/game_time.h"

namespace platform {

/// The worker side of one timer. Every field of its slot is guarded by the owner's mutex.
class GameTimeTimers::Waiter final : public PeriodicTimer::Waiter {
public:
    explicit Waiter(GameTimeTimers& timers) : m_Timers(timers) {}
    ~Waiter() override { Unregister(); }

    bool WaitNext(std::chrono::milliseconds, const std::atomic<bool>& stopping) override {
        std::unique_lock lock(m_Timers.m_Mutex);
        auto it = m_Timers.m_Slots.find(m_Id);
        if (it == m_Timers.m_Slots.end()) return false;
        Slot& slot = it->second;
        if (slot.inHandler) {
            slot.inHandler = false;
            ++slot.handled;
            m_Timers.m_Changed.notify_all();
        }
        m_Timers.m_Changed.wait(lock,
                                [&] { return stopping.load() || slot.released > slot.consumed; });
        if (stopping.load()) return false;
        ++slot.consumed;
        slot.inHandler = true;
        return true;
    }

    void Wake() override {
        { const std::lock_guard lock(m_Timers.m_Mutex); }
        m_Timers.m_Changed.notify_all();
    }

    void Reset(std::chrono::milliseconds interval) override {
        Unregister();
        const std::lock_guard lock(m_Timers.m_Mutex);
        m_Id = m_Timers.m_NextId++;
        Slot& slot = m_Timers.m_Slots[m_Id];
        slot.start = m_Timers.m_Now;
        slot.interval = std::chrono::duration<double>(interval).count();
    }

    // After this the waiter never touches the timers again: an orphaned worker may outlive them.
    void Ended() override { Unregister(); }

private:
    void Unregister() {
        if (m_Id == 0) return;
        const std::lock_guard lock(m_Timers.m_Mutex);
        m_Timers.m_Slots.erase(m_Id);
        m_Id = 0;
        m_Timers.m_Changed.notify_all();
    }

    GameTimeTimers& m_Timers;
    uint64_t m_Id = 0;  // 0 while no run is registered; owner's or worker's thread, never both
};

std::unique_ptr<PeriodicTimer::Waiter> GameTimeTimers::MakeWaiter() {
    return std::make_unique<Waiter>(*this);
}

void GameTimeTimers::AdvanceTo(double seconds) {
    std::unique_lock lock(m_Mutex);
    if (seconds > m_Now) m_Now = seconds;
    // By id, looked up again after every wait: handlers may stop their timer, or start others.
    uint64_t id = 0;
    while (true) {
        auto it = m_Slots.upper_bound(id);
        if (it == m_Slots.end()) break;
        id = it->first;
        while (true) {
            it = m_Slots.find(id);
            if (it == m_Slots.end()) break;
            Slot& slot = it->second;
            const auto due = static_cast<int64_t>(
                std::floor((m_Now - slot.start + GameTime::Epsilon) / slot.interval));
            if (slot.released >= due) break;
            ++slot.released;
            m_Changed.notify_all();
            m_Changed.wait(lock, [&] {
                const auto found = m_Slots.find(id);
                return found == m_Slots.end() || found->second.handled >= found->second.released;
            });
        }
    }
}

double GameTimeTimers::Now() const {
    const std::lock_guard lock(m_Mutex);
    return m_Now;
}

size_t GameTimeTimers::RunningCount() const {
    const std::lock_guard lock(m_Mutex);
    return m_Slots.size();
}

}  // namespace platform
