#pragma once

#include <string>

#include "platform/render/color.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"

namespace platform {

/// How a widget looks in each state: tints of its target graphic and, optionally, sprites that
/// its target image shows instead of its own.
struct SelectableLooks {
    /// Tint while nothing happens.
    Color normalColor = Color::White();
    /// Tint while a pointer holds it down.
    Color pressedColor = Color::FromRGBA8(200, 200, 200);
    /// Tint while it is not interactable.
    Color disabledColor = Color::FromRGBA8(200, 200, 200, 128);
    /// Sprite while pressed; empty keeps the image's own.
    std::string pressedSprite;
    /// Sprite while not interactable; empty keeps the image's own.
    std::string disabledSprite;
};

/// The base of widgets the player presses (button, toggle, input field, drop-down, scrollbar):
/// the interactable flag and the looks of its states on a target graphic.
class Selectable : public PointerHandler {
public:
    /// The graphic that shows the state; when unset, the Graphic on the same object.
    Ref<Graphic> targetGraphic;
    /// Tints and sprites of the states.
    SelectableLooks looks;

    /// True when it reacts to the player.
    bool IsInteractable() const { return m_Interactable; }
    /// Makes it react to the player or not (a click needs it so as the pointer comes up).
    void SetInteractable(bool interactable);
    /// True while a pointer holds it down.
    bool IsPressed() const { return m_Pressed; }
    /// The target graphic: `targetGraphic`, else the Graphic on this object, else null.
    Graphic* TargetGraphic() const;
    /// Shows the current state on the target graphic; the UI input calls it every frame.
    void ApplyLooks();

    bool TakesPress() const override { return true; }

protected:
    void OnPointerDown(const PointerEvent& event) final;
    void OnPointerUp(const PointerEvent& event) final;
    /// A pointer went down on the widget (after the pressed look is shown).
    virtual void OnPressed(const PointerEvent& event) { (void)event; }

private:
    bool m_Interactable = true;
    bool m_Pressed = false;
};

}  // namespace platform
