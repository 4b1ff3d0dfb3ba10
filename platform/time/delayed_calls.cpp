/*
 * Keeps delayed calls in an unsorted list and runs them against game time. Schedule appends and
 * Cancel only flags; RunDue gathers the due entries, sorts and runs them, and erases the flagged
 * ones last, so its pointers stay valid while calls schedule or cancel others.
 */
#include "platform/time/delayed_calls.h"

#include <algorithm>

namespace platform {

void DelayedCalls::Schedule(const Component& owner, std::string name, double seconds,
                            double repeatSeconds, std::function<void()> call) {
    auto c = std::make_unique<Call>();
    c->owner = &owner;
    c->name = std::move(name);
    c->dueAt = m_Time.Time() + std::max(0.0, seconds);
    c->repeat = repeatSeconds;
    c->order = m_NextOrder++;
    c->call = std::move(call);
    m_Calls.push_back(std::move(c));
}

bool DelayedCalls::IsPending(const Component& owner, std::string_view name) const {
    return std::any_of(m_Calls.begin(), m_Calls.end(), [&](const auto& c) {
        return !c->cancelled && c->owner == &owner && c->name == name;
    });
}

void DelayedCalls::Cancel(const Component& owner, std::string_view name) {
    for (auto& c : m_Calls) {
        if (c->owner == &owner && (name.empty() || c->name == name)) c->cancelled = true;
    }
}

void DelayedCalls::RunDue() {
    const double now = m_Time.Time() + GameTime::Epsilon;
    // A call scheduled from here on, even with no delay, waits for the next RunDue.
    std::vector<Call*> due;
    for (auto& c : m_Calls) {
        if (!c->cancelled && c->dueAt <= now) due.push_back(c.get());
    }
    std::stable_sort(due.begin(), due.end(), [](const Call* a, const Call* b) {
        return a->dueAt != b->dueAt ? a->dueAt < b->dueAt : a->order < b->order;
    });
    for (Call* c : due) {
        // An earlier call of this frame may have cancelled it.
        if (c->cancelled) continue;
        if (c->repeat > 0) {
            // Counting from the old due time avoids drift, but runs once per RunDue: due at 1.0
            // with repeat 0.5, a run at 2.2 moves it to 1.5, so the next frame runs it again.
            c->dueAt += c->repeat;
        } else {
            // Flagged before it runs, so IsPending is already false inside the call.
            c->cancelled = true;
        }
        auto call = c->call;  // the call may schedule or cancel others
        call();
    }
    std::erase_if(m_Calls, [](const auto& c) { return c->cancelled; });
}

size_t DelayedCalls::Count() const {
    return std::count_if(m_Calls.begin(), m_Calls.end(),
                         [](const auto& c) { return !c->cancelled; });
}

}  // namespace platform
