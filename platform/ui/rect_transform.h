#pragma once

#include <array>
#include <optional>

#include "platform/scene/component.h"
#include "platform/scene/vector3.h"

namespace platform {

class Canvas;

/// An axis-aligned rectangle: its corner of least x and y (lower left in canvas units, top left on
/// the screen) and its size.
struct UIRect {
    /// Least x.
    float x = 0;
    /// Least y.
    float y = 0;
    /// Extent along x.
    float width = 0;
    /// Extent along y.
    float height = 0;

    friend bool operator==(UIRect, UIRect) = default;
    /// The middle point.
    Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    /// True when `p` lies inside; the lower edges count, the upper ones do not.
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

/// Where a UI object sits inside its parent's rectangle, in the canvas's reference units with y up.
/// The anchors pick points of the parent's rectangle (0..1 of its width and height); the object's
/// pivot sits `anchoredPosition` away from them, and `sizeDelta` adds to the span of the anchors.
/// The object's Transform scale (x, y) and rotation about z act around the pivot, and its children
/// follow. One per UI object; the nearest Canvas above it gives the space. Its localPosition is
/// not used.
class RectTransform : public Component {
public:
    /// Lower-left anchor, 0..1 of the parent's rectangle.
    Vector2 anchorMin{0.5f, 0.5f};
    /// Upper-right anchor, 0..1 of the parent's rectangle.
    Vector2 anchorMax{0.5f, 0.5f};
    /// The point of the object's own rectangle that is placed, scaled and turned about (0..1).
    Vector2 pivot{0.5f, 0.5f};
    /// Offset of the pivot from the anchors, in reference units.
    Vector2 anchoredPosition;
    /// Size added to the span of the anchors, in reference units (the size when they meet).
    Vector2 sizeDelta{100, 100};

    /// Sets both anchors to one point (0..1 of the parent's rectangle).
    void SetAnchor(Vector2 anchor) { anchorMin = anchorMax = anchor; }
    /// Fills the parent's rectangle: anchors at its corners, no offset, no extra size.
    void Stretch();

    /// The canvas this object lies on (the nearest above it, or on itself), or null.
    Canvas* GetCanvas() const;
    /// Laid-out size in reference units, before the Transform's scale.
    Vector2 Size() const;
    /// The object's own rectangle in its local space: the pivot is the origin, y up.
    UIRect LocalRect() const;
    /// The rectangle as drawn (scale and rotation applied; the bounds when turned) in canvas
    /// reference units, origin at the canvas's lower-left corner, y up. Empty without a canvas.
    UIRect Rect() const;
    /// The rectangle as drawn in its layout parent's local space (origin at the parent's pivot).
    UIRect RectInParent() const;
    /// The rectangle as drawn in screen pixels, origin top left, y down. Empty without a canvas.
    UIRect ScreenRect() const;
    /// True when the screen point (pixels, origin top left) lies on the object's rectangle as
    /// drawn; false when it has no canvas or is scaled to nothing.
    bool Contains(Vector2 screenPoint) const;

    /// A point of the local space (reference units from the pivot, y up) in screen pixels.
    Vector2 LocalToScreen(Vector2 local) const;
    /// A screen point in the local space; none when the object is scaled to nothing.
    std::optional<Vector2> ScreenToLocal(Vector2 screenPoint) const;
    /// The corners of `local` (a rectangle of the local space) on the screen, in pixels:
    /// lower left, upper left, upper right, lower right.
    std::array<Vector2, 4> ScreenCorners(UIRect local) const;
};

}  // namespace platform
