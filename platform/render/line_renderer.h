#pragma once

#include <SDL.h>

#include <vector>

#include "platform/render/color.h"
#include "platform/render/draw_context.h"

namespace platform {

/// A straight band of light along its object's local y axis, centred on its transform, turned
/// with its rotation about z and sized by its lossy scale. Its colour runs from the centre line
/// out to each edge through the stops of `profile`, blended between them by the renderer, so a
/// profile that ends transparent has soft edges at any angle, with no texture to alias. Drawn
/// through the main camera over the world and under every canvas (canvases order from 0 up).
class LineRenderer : public ScreenLayer {
public:
    /// One colour across the band.
    struct Stop {
        /// 0 on the centre line, 1 on either edge.
        float offset = 0;
        /// Colour and alpha there.
        Color color;
    };

    /// Length in world units before the transform's scale.
    float length = 1;
    /// Width in world units before the transform's scale.
    float width = 0.1f;
    /// Colours from the centre line (offset 0) to the edge (offset 1), in rising offsets; fewer
    /// than two stops draw nothing.
    std::vector<Stop> profile;
    /// Tint and alpha multiplied into every stop.
    Color color = Color::White();
    /// World units at each end over which the band fades in from nothing (at most half its
    /// length).
    float endFade = 0;
    /// Light adds to what lies under it instead of covering it.
    bool additive = false;
    /// Order among screen layers; below 0 draws under the UI.
    int layerOrder = -100;
    /// Drawn only while true.
    bool enabled = true;

    /// Draws the band; called by the render system.
    void DrawLayer(DrawContext& context) override;
    /// The layer order.
    int LayerOrder() const override { return layerOrder; }

private:
    std::vector<float> m_Rows;
    std::vector<SDL_Vertex> m_Vertices;
    std::vector<int> m_Indices;
};

}  // namespace platform
