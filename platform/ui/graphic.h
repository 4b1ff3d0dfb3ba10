#pragma once

#include <SDL.h>

#include <optional>

#include "platform/render/color.h"
#include "platform/render/draw_context.h"
#include "platform/scene/component.h"
#include "platform/ui/rect_transform.h"

namespace platform {

/// Something a canvas draws in its object's rectangle, and that can take the pointer.
class Graphic : public Component {
public:
    /// Colour the graphic is drawn in (alpha included).
    Color color = Color::White();
    /// True when taps on the graphic's rectangle land on it (and so not on what lies below).
    bool raycastTarget = true;

    /// A colour multiplied into `color` by a widget's looks (pressed, disabled); white is none.
    void SetTint(Color tint) { m_Tint = tint; }
    /// The widget's tint.
    Color Tint() const { return m_Tint; }
    /// The colour it is drawn in: `color` times the tint.
    Color DrawnColor() const { return color * m_Tint; }

    /// The object's RectTransform, or null when it has none.
    RectTransform* Rect() const;
    /// True when the screen point (pixels) hits this graphic: a raycast target whose rectangle
    /// holds the point.
    bool Raycast(Vector2 screenPoint) const;
    /// Draws the graphic; called by its canvas while drawing.
    virtual void Draw(DrawContext& context) = 0;
    /// True when the graphic, drawn now, hides every pixel of the output (an opaque full-screen
    /// picture), so that nothing drawn before it needs drawing. Asked by its canvas this frame.
    virtual bool HidesOutput(DrawContext&) { return false; }

protected:
    /// Draws `texture` (a plain colour when null) over `local`, a rectangle of the object's
    /// local space, in `tint` times the texture; an `opaque` texture in full alpha is not blended.
    static void DrawQuad(DrawContext& context, const RectTransform& rect, SDL_Texture* texture,
                         UIRect local, Color tint, bool opaque = false);
    /// Where `local` lands on the screen in whole pixels when it stays an upright rectangle
    /// there; empty when it is turned, mirrored or squeezed.
    static std::optional<SDL_FRect> UprightRect(const RectTransform& rect, UIRect local);

private:
    Color m_Tint = Color::White();
};

}  // namespace platform
