#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/game_time.h"

namespace platform {

class Component;

/// The named delayed calls of one world. They keep running while their object is inactive and
/// are cancelled when their component is destroyed.
class DelayedCalls {
public:
    /// Uses `time` (owned by the world) for the delays.
    explicit DelayedCalls(const GameTime& time) : m_Time(time) {}

    /// Schedules `call` for `owner` in `seconds`, then every `repeatSeconds` when that is above 0.
    void Schedule(const Component& owner, std::string name, double seconds, double repeatSeconds,
                  std::function<void()> call);
    /// True while `owner` has a pending call of this name.
    bool IsPending(const Component& owner, std::string_view name) const;
    /// Cancels the calls of `owner`; all of them when `name` is empty.
    void Cancel(const Component& owner, std::string_view name = {});
    /// Runs every call that is due, in the order of their due times; once a frame.
    void RunDue();
    /// Number of pending calls.
    size_t Count() const;

private:
    struct Call {
        const Component* owner = nullptr;
        std::string name;
        double dueAt = 0;
        double repeat = 0;
        uint64_t order = 0;
        std::function<void()> call;
        bool cancelled = false;
    };

    const GameTime& m_Time;
    std::vector<std::unique_ptr<Call>> m_Calls;
    uint64_t m_NextOrder = 0;
};

}  // namespace platform
