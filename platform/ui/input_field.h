#pragma once

#include <string>
#include <string_view>

#include "platform/render/color.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_event.h"

namespace platform {

/// A one-line text box: a tap focuses it, typed text (UTF-8) goes in, Backspace takes out the
/// last character, Return or a tap elsewhere ends the edit. While focused a caret blinks on game
/// time after the text.
class InputField : public Selectable {
public:
    /// The label that shows the text; may be unset.
    Ref<TextLabel> textComponent;
    /// Shown while the text is empty (its object is switched on and off); may be unset.
    Ref<Graphic> placeholder;
    /// Most characters (not bytes) the text may hold; 0 for no limit.
    int characterLimit = 0;
    /// Seconds the caret stays on, then off.
    float caretBlinkSeconds = 0.5f;
    /// Colour of the caret.
    Color caretColor = Color::White();
    /// Runs with the text after each change made by the player.
    UIEvent<const std::string&> onValueChanged;
    /// Runs with the text when an edit ends: Return, a tap elsewhere, the field switched off.
    UIEvent<const std::string&> onEndEdit;

    /// The text (UTF-8).
    const std::string& Text() const { return m_Text; }
    /// Replaces the text (cut to the character limit); no listener runs.
    void SetText(std::string text);
    /// True while it takes the typing.
    bool IsFocused() const { return m_Focused; }
    /// True while focused and the blinking caret is in its on phase.
    bool CaretVisible() const;

    bool TakesFocus() const override { return true; }

protected:
    void OnSelect() override;
    void OnPressed(const PointerEvent& event) override;
    void OnDeselect() override;
    void OnTextInput(std::string_view text) override;
    void OnBackspace() override;
    void OnSubmit() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void Focus();
    void Refresh();
    void Changed();
    void EndEdit(bool notify = true);

    std::string m_Text;
    double m_BlinkStart = 0;
    bool m_Focused = false;
};

}  // namespace platform
