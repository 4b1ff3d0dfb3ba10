/*
 * A pointer click and a click from code pass the same gate, and a refused one runs no listener.
 */
#include "platform/ui/button.h"

#include "platform/scene/game_object.h"

namespace platform {

bool Button::Click() {
    if (!Object().ActiveInHierarchy() || !IsInteractable()) return false;
    m_OnClick.Invoke();
    return true;
}

void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

}  // namespace platform
