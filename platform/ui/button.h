#pragma once

#include <functional>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace platform {

/// A widget that runs its listeners when clicked: the pointer went down on it and came up on it
/// again, without a drag in between, and it is interactable when the pointer comes up.
class Button : public Selectable {
public:
    /// Adds a click listener; listeners run in the order they were added.
    void AddListener(std::function<void()> listener) { m_OnClick.AddListener(std::move(listener)); }
    /// Forgets every click listener.
    void RemoveAllListeners() { m_OnClick.RemoveAllListeners(); }
    /// Number of click listeners.
    size_t ListenerCount() const { return m_OnClick.ListenerCount(); }
    /// Clicks from code: runs the listeners when the button is active and interactable, as a tap
    /// would. Returns true when they ran.
    bool Click();

protected:
    void OnPointerClick(const PointerEvent& event) override;

private:
    UIEvent<> m_OnClick;
};

}  // namespace platform
