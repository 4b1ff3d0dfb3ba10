#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace platform {

/// Where text sits in its rectangle.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A text label of the user interface, drawn in its colour at its size, in one draw. Its picture
/// is made by the text cache, so only a change of text, size or boldness renders it again; colour
/// and alpha tint the same picture. With an Outline the outline is baked into the picture, so a
/// change of colour or outline renders it again too, and alpha still fades it.
class TextLabel : public Graphic {
public:
    /// Height of the font in reference units.
    float fontSize = 40;
    /// Bold face.
    bool bold = false;
    /// Where the text sits in the rectangle; text larger than the rectangle overflows it.
    TextAlignment alignment = TextAlignment::MiddleCenter;
    /// Breaks lines at the rectangle's width.
    bool wrap = false;

    /// The shown text (UTF-8).
    const std::string& Text() const { return m_Text; }
    /// Replaces the shown text.
    void SetText(std::string text) { m_Text = std::move(text); }

    /// Shows (or hides) a caret just after the text, for input fields; `width` in reference units.
    void SetCaret(bool visible, Color caretColor = Color::White(), float width = 4);
    /// True while the caret is shown.
    bool CaretShown() const { return m_Caret; }

    /// Draws the label (and its outline); called by its canvas.
    void Draw(DrawContext& context) override;

private:
    std::string m_Text;
    Color m_CaretColor = Color::White();
    float m_CaretWidth = 4;
    bool m_Caret = false;
};

}  // namespace platform
