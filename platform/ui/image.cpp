/*
 * Works out in one place what an image shows now: rectangle, picture and colour. Draw and
 * HidesOutput both go through LookNow, so the claim to hide the screen rests on the same look that
 * is drawn. An empty result means there is nothing to draw.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/sprite_cache.h"
#include "platform/ui/canvas.h"

namespace platform {

std::optional<Image::Look> Image::LookNow(DrawContext& context) const {
    const RectTransform* rect = Rect();
    const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!canvas) return std::nullopt;
    Look look{rect->LocalRect(), {}, DrawnColor()};
    const std::string& name = ShownSprite();
    if (name.empty()) return look;
    if (!context.sprites) return std::nullopt;
    if (preserveAspect) {
        if (const std::optional<Vector2> natural = context.sprites->NaturalSize(name);
            natural && natural->x > 0 && natural->y > 0) {
            const UIRect l = look.local;
            // The smaller ratio fits the whole picture: 200 x 100 in a 300 x 300 rectangle gives
            // 1.5, so 300 x 150 with 75 units free above and below.
            const float fit = std::min(l.width / natural->x, l.height / natural->y);
            const Vector2 size = *natural * fit;
            look.local = {l.x + (l.width - size.x) / 2, l.y + (l.height - size.y) / 2, size.x,
                          size.y};
        }
    }
    // Rasterized at the laid-out size: a pop-in scale animation reuses one texture.
    const float s = canvas->ScaleFactor();
    const int w = static_cast<int>(std::lround(look.local.width * s));
    const int h = static_cast<int>(std::lround(look.local.height * s));
    if (w <= 0 || h <= 0) return std::nullopt;
    look.picture = context.sprites->Find(name, w, h);
    if (!look.picture.texture) return std::nullopt;
    if (look.picture.solid) {
        // All one colour: a plain rectangle of it draws the same pixels, without a texture.
        const SDL_Color c = *look.picture.solid;
        // Multiplied, not replaced, so the image's colour and the widget's tint still apply.
        // Clearing the picture leaves a null texture, which DrawQuad fills as plain colour.
        look.color = look.color * Color::FromRGBA8(c.r, c.g, c.b, c.a);
        look.picture = {};
    }
    return look;
}

void Image::Draw(DrawContext& context) {
    const std::optional<Look> look = LookNow(context);
    if (!look) return;
    // Rect() is not null here, because LookNow gives no look without one.
    DrawQuad(context, *Rect(), look->picture.texture, look->local, look->color,
             look->picture.opaque);
}

bool Image::HidesOutput(DrawContext& context) {
    // The cheap refusals first: most images are small or see-through.
    if (DrawnColor().ToSDL().a != 255) return false;
    const RectTransform* rect = Rect();
    const std::optional<SDL_FRect> whole =
        rect ? UprightRect(*rect, rect->LocalRect()) : std::nullopt;
    if (!whole || !context.CoversOutput(*whole)) return false;
    const std::optional<Look> look = LookNow(context);
    if (!look || look->color.ToSDL().a != 255) return false;
    // Tested again on the final rectangle, as `preserveAspect` may have shrunk it and left bars at
    // the sides. A look without a texture needs no opacity flag, since its colour's alpha was
    // checked above.
    const std::optional<SDL_FRect> drawn = UprightRect(*rect, look->local);
    return drawn && context.CoversOutput(*drawn) &&
           (!look->picture.texture || look->picture.opaque);
}

}  // namespace platform
