#pragma once

#include <SDL.h>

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

protected:
    /// Draws `texture` (a plain colour when null) over `local`, a rectangle of the object's
    /// local space, in `tint` times the texture.
    static void DrawQuad(DrawContext& context, const RectTransform& rect, SDL_Texture* texture,
                         UIRect local, Color tint);

private:
    Color m_Tint = Color::White();
};

}  // namespace platform
