#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {

/// Listeners of one widget event (a click, a new value). Listeners run in the order they were
/// added; one may add or remove listeners while the event runs, which counts from the next time.
template <class... Args>
class UIEvent {
public:
    /// Adds `listener`; it is kept until RemoveAllListeners or the widget goes.
    void AddListener(std::function<void(Args...)> listener) {
        if (listener) m_Listeners.push_back(std::move(listener));
    }
    /// Forgets every listener.
    void RemoveAllListeners() { m_Listeners.clear(); }
    /// Number of listeners.
    size_t ListenerCount() const { return m_Listeners.size(); }
    /// Runs every listener with `args`.
    void Invoke(Args... args) const {
        // A copy, so that a listener replacing the listeners does not pull them from under us.
        const std::vector<std::function<void(Args...)>> listeners = m_Listeners;
        for (const auto& listener : listeners) listener(args...);
    }

private:
    std::vector<std::function<void(Args...)>> m_Listeners;
};

}  // namespace platform
