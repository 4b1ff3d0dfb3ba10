#include "platform/render/text_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/text_cache.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

void TextRenderer::DrawLayer(DrawContext& context) {
    if (!enabled || text.empty() || color.a <= 0 || !context.renderer || !context.texts) return;
    const Camera* camera = Camera::Main(GetWorld());
    if (!camera) return;
    const float linePx = std::abs(size * GetTransform().LossyScale().y) * camera->PixelsPerUnit();
    if (linePx < 1) return;
    // The cache's pixel size is the em; a line of the game's faces is about 1.17 em.
    const int em = std::clamp(static_cast<int>(std::lround(linePx / 1.17f)), 1, 512);
    // Opaque in the cache: a fade only changes the alpha it is drawn with.
    const TextCache::Entry label = context.texts->Get(text, em, color.WithAlpha(1), bold);
    if (!label.texture) return;
    const Vector3 at = camera->WorldToScreenPoint(GetTransform().Position());
    const SDL_FRect dst{at.x - static_cast<float>(label.width) / 2,
                        at.y - static_cast<float>(label.height) / 2,
                        static_cast<float>(label.width), static_cast<float>(label.height)};
    SDL_SetTextureBlendMode(label.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(label.texture, color.ToSDL().a);
    SDL_RenderCopyF(context.renderer, label.texture, nullptr, &dst);
    SDL_SetTextureAlphaMod(label.texture, 255);
}

}  // namespace platform
