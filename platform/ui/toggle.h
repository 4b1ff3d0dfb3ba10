#pragma once

#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace platform {

/// A switch that turns on and off at each click and shows a checkmark while on.
class Toggle : public Selectable {
public:
    /// Shown while on (its object is switched on and off with it); may be unset.
    Ref<Graphic> graphic;
    /// Runs with the new state each time it changes.
    UIEvent<bool> onValueChanged;

    /// True while on.
    bool IsOn() const { return m_IsOn; }
    /// Turns it on or off; the listeners run when the state changes and `notify` is set.
    void SetIsOn(bool on, bool notify = true);

protected:
    void OnPointerClick(const PointerEvent& event) override;
    void OnLateUpdate() override;

private:
    void ShowCheckmark();

    bool m_IsOn = false;
};

}  // namespace platform
