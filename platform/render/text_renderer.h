#pragma once

#include <string>

#include "platform/render/color.h"
#include "platform/render/draw_context.h"

namespace platform {

/// A line of text standing in the world: centred on its transform's position, one line `size`
/// world units high (times the transform's y scale), upright whatever the rotation. Rendered
/// once per text and pixel size, so moving it or fading its alpha renders nothing new. Drawn
/// through the main camera over the world and under every canvas (canvases order from 0 up).
class TextRenderer : public ScreenLayer {
public:
    /// UTF-8 text; empty draws nothing.
    std::string text;
    /// Height of a line in world units.
    float size = 0.5f;
    /// Colour and alpha of the letters.
    Color color = Color::White();
    /// The bold face instead of the regular one.
    bool bold = false;
    /// Order among screen layers; below 0 draws under the UI.
    int layerOrder = -90;
    /// Drawn only while true.
    bool enabled = true;

    /// Draws the text; called by the render system.
    void DrawLayer(DrawContext& context) override;
    /// The layer order.
    int LayerOrder() const override { return layerOrder; }
};

}  // namespace platform
