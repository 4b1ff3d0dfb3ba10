/*
 * Finds where a UI object lies by climbing to its canvas and composing one 2D affine map per
 * layout level on the way back. Place does this by recursion, and the size, rectangle and point
 * queries call it anew on each use, then carry a point or four corners on to canvas, parent or
 * screen space. No result is kept, so a changed anchor or scale shows in the next call. When the
 * climb meets no canvas, Place gives an empty Placement and the queries answer with zeros, false
 * or nullopt.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"

namespace platform {

namespace {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The right operand acts first: (A * B).Apply(p) is A.Apply(B.Apply(p)), so the parent's map
    // goes on the left.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    std::optional<Affine> Inverse() const {
        const float det = a * d - b * c;
        // A scale of 0 on either axis makes det 0. NaN needs the isfinite test, since NaN < 1e-12f
        // is false and would slip through.
        if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return std::nullopt;
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

// Where an object's rectangle lies: its local space has the origin at the pivot, y up.
struct Placement {
    // Null means that no placement was found; size is then zero and the maps are mere identities.
    const Canvas* canvas = nullptr;
    Affine toCanvas;
    Affine toParent;
    Vector2 size;
    Vector2 pivot;

    UIRect Local() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
};

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

// The nearest object above `o` that lays out its children: one with a RectTransform or a Canvas.
const GameObject* LayoutParent(const GameObject& o) {
    // Starts above `o`, so `o` is never its own parent. Plain objects in between are skipped, and
    // their scale and rotation do not enter the layout.
    for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) {
        const GameObject& p = t->Object();
        if (p.GetComponent<RectTransform>() || p.GetComponent<Canvas>()) return &p;
    }
    return nullptr;
}

Placement Place(const GameObject& o) {
    // Tested before the RectTransform, so a canvas ignores its own one and ends the recursion,
    // even when it is nested in another canvas.
    if (const Canvas* canvas = o.GetComponent<Canvas>()) {
        // The canvas's rectangle is the screen; its origin is the lower-left corner.
        return {canvas, {}, {}, canvas->Size(), {0, 0}};
    }
    const auto* rect = o.GetComponent<RectTransform>();
    const GameObject* parentObject = LayoutParent(o);
    if (!rect || !parentObject) return {};
    const Placement parent = Place(*parentObject);
    if (!parent.canvas) return {};

    const UIRect area = parent.Local();
    const Vector2 origin{area.x, area.y};
    const Vector2 lo = origin + Mul(rect->anchorMin, parent.size);
    const Vector2 hi = origin + Mul(rect->anchorMax, parent.size);
    const Vector2 span = hi - lo;
    // In a 200 × 100 parent with a centred pivot, anchors (0, 0) and (1, 1) give lo (-100, -50)
    // and span (200, 100); a pivot of 0.5 then lands at (0, 0). A sizeDelta of (-20, -20) makes
    // the size 180 × 80.
    const Vector2 at = lo + Mul(span, rect->pivot) + rect->anchoredPosition;

    const Transform& t = o.GetTransform();
    const float radians = t.localEulerAngles.z * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(radians), sn = std::sin(radians);
    const float sx = t.localScale.x, sy = t.localScale.y;
    // Scales first, then turns, then moves the pivot to `at`. At 90 degrees and scale 1 the point
    // (1, 0) turns to (0, 1), counter-clockwise with y up.
    const Affine local{cs * sx, sn * sx, -sn * sy, cs * sy, at.x, at.y};
    return {parent.canvas, parent.toCanvas * local, local, span + rect->sizeDelta, rect->pivot};
}

// Keep this order: ScreenCorners hands it on, and ScrollView::Measure takes corners 0 and 2 as
// opposite ones.
std::array<Vector2, 4> CornersOf(UIRect r) {
    return {Vector2{r.x, r.y}, Vector2{r.x, r.y + r.height}, Vector2{r.x + r.width, r.y + r.height},
            Vector2{r.x + r.width, r.y}};
}

// Searches all four corners, because a turn, a negative scale or a flipped y axis changes which
// corner is least.
UIRect BoundsOf(const std::array<Vector2, 4>& corners) {
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

Canvas* RectTransform::GetCanvas() const {
    for (const Transform* t = &Object().GetTransform(); t; t = t->Parent()) {
        if (Canvas* c = t->Object().GetComponent<Canvas>()) return c;
    }
    return nullptr;
}

Vector2 RectTransform::Size() const {
    return Place(Object()).size;
}

UIRect RectTransform::LocalRect() const {
    return Place(Object()).Local();
}

UIRect RectTransform::Rect() const {
    const Placement p = Place(Object());
    if (!p.canvas) return {};
    std::array<Vector2, 4> corners = CornersOf(p.Local());
    for (Vector2& c : corners) c = p.toCanvas.Apply(c);
    return BoundsOf(corners);
}

UIRect RectTransform::RectInParent() const {
    const Placement p = Place(Object());
    if (!p.canvas) return {};
    std::array<Vector2, 4> corners = CornersOf(p.Local());
    // Stays clear of the screen, so anchoredPosition shifts the result one for one, which
    // ScrollView::Measure builds on.
    for (Vector2& c : corners) c = p.toParent.Apply(c);
    return BoundsOf(corners);
}

UIRect RectTransform::ScreenRect() const {
    const Placement p = Place(Object());
    if (!p.canvas) return {};
    std::array<Vector2, 4> corners = CornersOf(p.Local());
    for (Vector2& c : corners) c = p.canvas->CanvasToScreen(p.toCanvas.Apply(c));
    return BoundsOf(corners);
}

bool RectTransform::Contains(Vector2 screenPoint) const {
    // Tests in local space, so a turned object is hit on its true shape and not on its wider
    // bounds.
    const std::optional<Vector2> local = ScreenToLocal(screenPoint);
    return local && LocalRect().Contains(*local);
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
    const Placement p = Place(Object());
    if (!p.canvas) return {};
    return p.canvas->CanvasToScreen(p.toCanvas.Apply(local));
}

std::optional<Vector2> RectTransform::ScreenToLocal(Vector2 screenPoint) const {
    const Placement p = Place(Object());
    if (!p.canvas || p.canvas->ScaleFactor() <= 0) return std::nullopt;
    // Fails when the object or a layout parent below the canvas is scaled to 0 on an axis, as many
    // local points then share one screen point.
    const std::optional<Affine> inverse = p.toCanvas.Inverse();
    if (!inverse) return std::nullopt;
    return inverse->Apply(p.canvas->ScreenToCanvas(screenPoint));
}

std::array<Vector2, 4> RectTransform::ScreenCorners(UIRect local) const {
    const Placement p = Place(Object());
    if (!p.canvas) return {};
    std::array<Vector2, 4> corners = CornersOf(local);
    for (Vector2& c : corners) c = p.canvas->CanvasToScreen(p.toCanvas.Apply(c));
    return corners;
}

}  // namespace platform
