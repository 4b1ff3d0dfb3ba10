#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/sprite_cache.h"
#include "platform/ui/canvas.h"

namespace platform {

void Image::Draw(DrawContext& context) {
    const RectTransform* rect = Rect();
    if (!rect) return;
    const Canvas* canvas = rect->GetCanvas();
    if (!canvas) return;
    UIRect local = rect->LocalRect();
    const std::string& name = ShownSprite();
    if (name.empty()) {
        DrawQuad(context, *rect, nullptr, local, DrawnColor());
        return;
    }
    if (!context.sprites) return;
    if (preserveAspect) {
        if (const std::optional<Vector2> natural = context.sprites->NaturalSize(name);
            natural && natural->x > 0 && natural->y > 0) {
            const float fit = std::min(local.width / natural->x, local.height / natural->y);
            const Vector2 size = *natural * fit;
            local = {local.x + (local.width - size.x) / 2, local.y + (local.height - size.y) / 2,
                     size.x, size.y};
        }
    }
    // Rasterized at the laid-out size: a pop-in scale animation reuses one texture.
    const float s = canvas->ScaleFactor();
    const int w = static_cast<int>(std::lround(local.width * s));
    const int h = static_cast<int>(std::lround(local.height * s));
    if (w <= 0 || h <= 0) return;
    if (SDL_Texture* texture = context.sprites->Get(name, w, h))
        DrawQuad(context, *rect, texture, local, DrawnColor());
}

}  // namespace platform
