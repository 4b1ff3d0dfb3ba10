/*
 * Walks the objects below the canvas into a flat list of graphics with their clips, and draws that
 * list in order. Prepare builds the list and looks for the topmost graphic that hides the output;
 * HidesOutput runs it ahead of drawing, and DrawLayer reuses the result when the frame number
 * still matches. DrawLayer empties the list when it ends, so graphic pointers are held only
 * between those two calls. Layout and pointer conversions share one scale factor and flip y.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_input.h"

namespace platform {

namespace {

// Rectangles that do not meet give a zero size, not an empty optional, which would mean unclipped:
// x 0 to 100 against 150 to 200 gives x0 150, x1 100 and width 0.
std::optional<UIRect> Intersect(std::optional<UIRect> a, UIRect b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width);
    const float y1 = std::min(a->y + a->height, b.y + b.height);
    return UIRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

void Canvas::OnCreate() {
    if (const Input* input = GetWorld().GetSystem<Input>())
        SetScreenSize(input->OutputWidth(), input->OutputHeight());
}

void Canvas::OnFirstFrame() {
    // Not at creation: a canvas may be built while the world is driving its systems.
    World& world = GetWorld();
    if (!world.GetSystem<UIInput>()) world.AddSystem(std::make_unique<UIInput>(world));
}

void Canvas::SetScreenSize(int width, int height) {
    // Both sides must stay positive because the scale factor made from them is a divisor in Size
    // and ScreenToCanvas.
    if (width <= 0 || height <= 0) {
        Log::Warning("Canvas " + Object().Name() + ": screen size " + std::to_string(width) + "x" +
                     std::to_string(height) + " refused");
        return;
    }
    m_Width = width;
    m_Height = height;
}

Vector2 Canvas::Reference() const {
    if (referenceResolution.x > 0 && referenceResolution.y > 0) return referenceResolution;
    return {1080, 1920};
}

float Canvas::ScaleFactor() const {
    const Vector2 ref = Reference();
    // The tighter side decides: 1440 x 1920 against 1080 x 1920 gives min(1.33, 1) = 1, and Size
    // then reports 1440 x 1920.
    return std::min(static_cast<float>(m_Width) / ref.x, static_cast<float>(m_Height) / ref.y);
}

Vector2 Canvas::Size() const {
    const float s = ScaleFactor();
    return {static_cast<float>(m_Width) / s, static_cast<float>(m_Height) / s};
}

Vector2 Canvas::CanvasToScreen(Vector2 point) const {
    const float s = ScaleFactor();
    return {point.x * s, static_cast<float>(m_Height) - point.y * s};
}

Vector2 Canvas::ScreenToCanvas(Vector2 point) const {
    const float s = ScaleFactor();
    return {point.x / s, (static_cast<float>(m_Height) - point.y) / s};
}

std::vector<CanvasItem> Canvas::Items() const {
    std::vector<CanvasItem> items;
    if (Object().ActiveInHierarchy()) Collect(Object(), std::nullopt, items);
    return items;
}

// The object's own graphics are added before its ScrollView narrows the clip, so only its children
// are cut by it. `clip` is a copy, so the narrowing ends with this subtree and siblings keep the
// outer one.
void Canvas::Collect(const GameObject& object, std::optional<UIRect> clip,
                     std::vector<CanvasItem>& out) const {
    for (const auto& c : object.Components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get())) out.push_back({g, clip});
    }
    if (const auto* view = object.GetComponent<ScrollView>(); view && view->clip) {
        if (const auto* rect = object.GetComponent<RectTransform>())
            clip = Intersect(clip, rect->ScreenRect());
    }
    for (const Transform* child : object.GetTransform().Children()) {
        const GameObject& o = child->Object();
        // A canvas inside this one draws itself, as its own layer.
        if (!o.ActiveInHierarchy() || o.GetComponent<Canvas>()) continue;
        Collect(o, clip, out);
    }
}

void Canvas::Prepare(DrawContext& context) {
    if (context.width > 0 && context.height > 0) SetScreenSize(context.width, context.height);
    m_PreparedFrame = context.frame;
    m_Items.clear();
    if (Object().ActiveInHierarchy()) Collect(Object(), std::nullopt, m_Items);
    m_FirstShown = 0;
    m_Hides = false;
    // What an opaque full-screen picture covers is never seen: it is not drawn.
    for (size_t i = m_Items.size(); i-- > 0;) {
        // The search runs from the top down, so the first hit is the topmost. A clipped graphic
        // does not count, since its clip may leave part of the output showing.
        if (!m_Items[i].clip && m_Items[i].graphic->HidesOutput(context)) {
            m_FirstShown = i;
            m_Hides = true;
            return;
        }
    }
}

bool Canvas::HidesOutput(DrawContext& context) {
    Prepare(context);
    return m_Hides;
}

void Canvas::DrawLayer(DrawContext& context) {
    // Frame 0 also marks a list already used up, so it can never prove that the list is fresh.
    if (m_PreparedFrame != context.frame || context.frame == 0) Prepare(context);
    for (size_t i = m_FirstShown; i < m_Items.size(); ++i) {
        const CanvasItem& item = m_Items[i];
        if (item.clip) {
            const UIRect& r = *item.clip;
            if (r.width <= 0 || r.height <= 0) continue;
            // Rounded outwards to keep partly covered pixels: x 10.4 with width 20.2 becomes 10 to
            // 31, so 21 pixels.
            const int x0 = static_cast<int>(std::floor(r.x)),
                      y0 = static_cast<int>(std::floor(r.y));
            const SDL_Rect area{x0, y0, static_cast<int>(std::ceil(r.x + r.width)) - x0,
                                static_cast<int>(std::ceil(r.y + r.height)) - y0};
            context.SetClip(&area);
        }
        item.graphic->Draw(context);
        if (item.clip) context.SetClip(nullptr);
    }
    // Nothing of this pass is kept: objects may go before the next one.
    m_Items.clear();
    m_PreparedFrame = 0;
}

}  // namespace platform
