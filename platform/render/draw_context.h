#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/scene/component.h"

namespace platform {

class SpriteCache;
class TextCache;

/// What a drawing pass may use; valid only during that pass. The draws of the pass go through its
/// Copy, Fill and Geometry, which pick the cheapest blending that draws the same picture.
struct DrawContext {
    SDL_Renderer* renderer = nullptr;
    /// Sprites rasterized at the size they are drawn; owned by the render system.
    SpriteCache* sprites = nullptr;
    /// Rendered text labels; owned by the render system.
    TextCache* texts = nullptr;
    /// Output size in pixels.
    int width = 0;
    int height = 0;
    /// Which frame is being drawn (counts up from 1).
    uint64_t frame = 0;

    /// Draws `src` of `texture` (all of it when null) into `dst`, tinted by `tint`. A texture
    /// known to be `opaque`, drawn in full alpha, replaces the pixels instead of blending.
    void Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color tint,
              bool opaque, SDL_RendererFlip flip = SDL_FLIP_NONE);
    /// Fills `dst` with `color`; blends only when the colour is not fully opaque.
    void Fill(const SDL_FRect& dst, SDL_Color color);
    /// Draws triangles (`indices`, three per triangle) of `texture` (plain colours when null);
    /// the vertices carry the tint.
    void Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                  const int* indices, int indexCount);
    /// Clips the draws that follow to `clip` (screen pixels); null clips nothing.
    void SetClip(const SDL_Rect* clip);
    /// True when `dst` as drawn (whole pixels) takes in every pixel of the output and nothing
    /// clips it: a picture there hides all that was drawn before it.
    bool CoversOutput(const SDL_FRect& dst) const;

    /// Sets how `texture` is filtered from now on; a texture is normally drawn one way.
    void SetScaleMode(SDL_Texture* texture, SDL_ScaleMode mode);

    /// The clip rectangle of the draws, as SetClip set it; read only.
    SDL_Rect clipRect{};
    /// True while SetClip has set a clip rectangle; read only.
    bool clipped = false;
};

/// A component that draws a layer over the world in screen space (the UI canvas). The render
/// system draws every active one after the cameras, lowest LayerOrder first.
class ScreenLayer : public Component {
public:
    /// Draws the layer.
    virtual void DrawLayer(DrawContext& context) = 0;
    /// Layers with a higher order draw on top.
    virtual int LayerOrder() const { return 0; }
    /// True when the layer, drawn this frame, hides every pixel under it; asked just before
    /// DrawLayer in the same pass, so that what it hides is not drawn at all.
    virtual bool HidesOutput(DrawContext&) { return false; }
};

}  // namespace platform
