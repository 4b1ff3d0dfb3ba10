/*
 * Hit-tests graphics and puts their quads on the screen by one of two routes. A rectangle that
 * lands upright is snapped to whole pixels and copied or filled; any other placement is drawn as
 * two triangles at its exact corners.
 */
#include "platform/ui/graphic.h"

#include <cmath>

#include "platform/scene/game_object.h"

namespace platform {

namespace {

bool Near(float a, float b) {
    // A hundredth of a pixel absorbs float rounding in the transformed corners.
    return std::fabs(a - b) < 0.01f;
}

}  // namespace

RectTransform* Graphic::Rect() const {
    return Object().GetComponent<RectTransform>();
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    if (!raycastTarget) return false;
    const RectTransform* rect = Rect();
    return rect && rect->Contains(screenPoint);
}

std::optional<SDL_FRect> Graphic::UprightRect(const RectTransform& rect, UIRect local) {
    // Lower left, upper left, upper right, lower right; on the screen y grows down.
    const std::array<Vector2, 4> q = rect.ScreenCorners(local);
    // Aligned edges alone would also accept a mirrored quad; the two order tests reject it.
    const bool upright = Near(q[0].x, q[1].x) && Near(q[2].x, q[3].x) && Near(q[1].y, q[2].y) &&
                         Near(q[0].y, q[3].y) && q[3].x > q[0].x && q[0].y > q[1].y;
    if (!upright) return std::nullopt;
    // Whole pixels keep text and sprites sharp.
    const float x0 = std::round(q[1].x), y0 = std::round(q[1].y);
    // The size comes from rounded edges, not a rounded width, so neighbours sharing an edge meet
    // without a gap: 10.4 to 20.6 becomes 10 to 21, width 11.
    return SDL_FRect{x0, y0, std::round(q[3].x) - x0, std::round(q[3].y) - y0};
}

void Graphic::DrawQuad(DrawContext& context, const RectTransform& rect, SDL_Texture* texture,
                       UIRect local, Color tint, bool opaque) {
    if (!context.renderer || tint.a <= 0 || local.width <= 0 || local.height <= 0) return;
    const SDL_Color c = tint.ToSDL();
    if (const std::optional<SDL_FRect> dst = UprightRect(rect, local)) {
        if (dst->w <= 0 || dst->h <= 0) return;
        if (texture) {
            context.Copy(texture, nullptr, *dst, c, opaque);
        } else {
            context.Fill(*dst, c);
        }
        return;
    }
    // Turned, mirrored or squeezed: two triangles carry any affine placement.
    const std::array<Vector2, 4> q = rect.ScreenCorners(local);
    // Same corner order as `q`; v is 1 at the bottom because texture rows run downwards.
    const SDL_FPoint uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {{q[i].x, q[i].y}, c, uv[i]};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    context.Geometry(texture, v, 4, indices, 6);
}

}  // namespace platform
