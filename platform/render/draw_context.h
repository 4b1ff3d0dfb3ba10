#pragma once

#include <SDL.h>

#include "platform/scene/component.h"

namespace platform {

class SpriteCache;
class TextCache;

/// What a drawing pass may use; valid only during that pass.
struct DrawContext {
    SDL_Renderer* renderer = nullptr;
    /// Sprites rasterized at the size they are drawn; owned by the render system.
    SpriteCache* sprites = nullptr;
    /// Rendered text labels; owned by the render system.
    TextCache* texts = nullptr;
    /// Output size in pixels.
    int width = 0;
    int height = 0;
};

/// A component that draws a layer over the world in screen space (the UI canvas). The render
/// system draws every active one after the cameras, lowest LayerOrder first.
class ScreenLayer : public Component {
public:
    /// Draws the layer.
    virtual void DrawLayer(DrawContext& context) = 0;
    /// Layers with a higher order draw on top.
    virtual int LayerOrder() const { return 0; }
};

}  // namespace platform
