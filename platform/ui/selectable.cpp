/*
 * Tracks whether a widget is held and whether it may react, and shows the result as a tint and, on
 * an image, a sprite. Pointer events and SetInteractable change the flags and then call
 * ApplyLooks, which works the look out afresh from both.
 */
#include "platform/ui/selectable.h"

#include "platform/scene/game_object.h"
#include "platform/ui/image.h"

namespace platform {

void Selectable::SetInteractable(bool interactable) {
    m_Interactable = interactable;
    ApplyLooks();
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return Object().GetComponent<Graphic>();
}

void Selectable::ApplyLooks() {
    Graphic* graphic = TargetGraphic();
    if (!graphic) return;
    const bool pressed = m_Pressed && m_Interactable;
    graphic->SetTint(!m_Interactable ? looks.disabledColor
                     : pressed       ? looks.pressedColor
                                     : looks.normalColor);
    if (auto* image = dynamic_cast<Image*>(graphic)) {
        image->SetOverrideSprite(!m_Interactable ? looks.disabledSprite
                                 : pressed       ? looks.pressedSprite
                                                 : std::string());
    }
}

void Selectable::OnPointerDown(const PointerEvent& event) {
    // Recorded even while not interactable, so enabling the widget during a hold shows it pressed.
    m_Pressed = true;
    ApplyLooks();
    if (m_Interactable) OnPressed(event);
}

void Selectable::OnPointerUp(const PointerEvent&) {
    m_Pressed = false;
    ApplyLooks();
}

}  // namespace platform
