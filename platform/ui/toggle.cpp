/*
 * Flips a flag at a click while interactable and keeps the checkmark object's active state equal
 * to it, checking again in every late update so that a mark switched elsewhere falls back in line.
 */
#include "platform/ui/toggle.h"

#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace platform {

void Toggle::SetIsOn(bool on, bool notify) {
    const bool changed = on != m_IsOn;
    m_IsOn = on;
    ShowCheckmark();
    // Runs last, so listeners find the state and the checkmark already updated.
    if (changed && notify) onValueChanged.Invoke(m_IsOn);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) SetIsOn(!m_IsOn);
}

void Toggle::OnLateUpdate() {
    ShowCheckmark();
}

void Toggle::ShowCheckmark() {
    Graphic* mark = graphic.Get();
    if (!mark) return;
    GameObject& o = mark->Object();
    if (&o == &Object()) {
        // Switching it off would switch off the toggle itself.
        Log::Warning("Toggle " + Object().Name() + ": the checkmark must be on a child object");
        graphic.Reset();
        return;
    }
    if (o.ActiveSelf() != m_IsOn) o.SetActive(m_IsOn);
}

}  // namespace platform
