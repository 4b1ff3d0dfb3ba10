#include "platform/render/draw_context.h"

#include <cmath>

namespace platform {

void DrawContext::SetScaleMode(SDL_Texture* texture, SDL_ScaleMode mode) {
    SDL_ScaleMode now = SDL_ScaleModeLinear;
    if (SDL_GetTextureScaleMode(texture, &now) != 0 || now == mode) return;
    // The renderer sets a texture's filter at once, under draws of it still waiting in the batch.
    SDL_RenderFlush(renderer);
    SDL_SetTextureScaleMode(texture, mode);
}

void DrawContext::Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                       SDL_Color tint, bool opaque, SDL_RendererFlip flip) {
    if (!renderer || !texture || tint.a == 0 || dst.w <= 0 || dst.h <= 0) return;
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    // Replacing pixels costs a software renderer far less than blending them.
    SDL_SetTextureBlendMode(texture,
                            opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // A picture drawn at its own size on whole pixels needs no filtering: the nearest texel is
    // the pixel, and a software renderer fetches one texel instead of four.
    int w = 0, h = 0;
    if (src) {
        w = src->w;
        h = src->h;
    } else {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    const bool oneToOne = std::abs(dst.w - static_cast<float>(w)) <= 1 &&
                          std::abs(dst.h - static_cast<float>(h)) <= 1 &&
                          dst.x == std::floor(dst.x) && dst.y == std::floor(dst.y);
    SetScaleMode(texture, oneToOne ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer, texture, src, &dst);
    } else {
        SDL_RenderCopyExF(renderer, texture, src, &dst, 0, nullptr, flip);
    }
}

void DrawContext::Fill(const SDL_FRect& dst, SDL_Color color) {
    if (!renderer || color.a == 0 || dst.w <= 0 || dst.h <= 0) return;
    SDL_SetRenderDrawBlendMode(renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer, &dst);
}

void DrawContext::Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                           const int* indices, int indexCount) {
    if (!renderer || vertexCount <= 0 || indexCount < 3) return;
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SetScaleMode(texture, SDL_ScaleModeLinear);  // turned or stretched: smooth
    } else {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer, texture, vertices, vertexCount, indices, indexCount);
}

void DrawContext::SetClip(const SDL_Rect* clip) {
    clipped = clip != nullptr;
    if (clip) clipRect = *clip;
    if (renderer) SDL_RenderSetClipRect(renderer, clip);
}

bool DrawContext::CoversOutput(const SDL_FRect& dst) const {
    if (clipped && (clipRect.x > 0 || clipRect.y > 0 || clipRect.x + clipRect.w < width ||
                    clipRect.y + clipRect.h < height)) {
        return false;
    }
    return dst.x <= 0 && dst.y <= 0 && dst.x + dst.w >= static_cast<float>(width) &&
           dst.y + dst.h >= static_cast<float>(height);
}

}  // namespace platform
