#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/color.h"
#include "platform/render/sprite_cache.h"
#include "platform/scene/component.h"
#include "platform/scene/vector3.h"

namespace platform {

class Camera;
struct DrawContext;

/// Draws a sprite centred on its transform: world position, rotation about z and lossy scale
/// (a negative scale mirrors). The render system draws every enabled one on an active object,
/// lowest sortingOrder first, then farthest z first, then in creation order.
class SpriteRenderer : public Component {
public:
    /// Pixels of a sprite's own size that make one world unit when `size` is empty.
    static constexpr float PixelsPerUnit = 100;

    /// Sprite name (file name without .svg); empty or unknown draws nothing.
    std::string sprite;
    /// Tint and alpha multiplied into the sprite.
    Color color = Color::White();
    /// Higher orders draw on top.
    int sortingOrder = 0;
    /// Mirror left-right.
    bool flipX = false;
    /// Mirror top-bottom.
    bool flipY = false;
    /// Size in world units before the transform's scale; empty = own size / PixelsPerUnit.
    std::optional<Vector2> size;
    /// Repeat the texture `tiling` times across `size`, shifted by `textureOffset`.
    bool tiled = false;
    /// Shift of a tiled texture in texture units (1 = one whole texture), wrapping; x right, y up.
    Vector2 textureOffset;
    /// How many times a tiled texture repeats across the sprite on each axis (at most 64).
    Vector2 tiling{1, 1};
    /// Drawn only while true.
    bool enabled = true;

    /// World-space bounds as drawn.
    struct Bounds {
        /// Middle point in world units.
        Vector2 center;
        /// Half the width and height in world units of the box around the turned sprite.
        Vector2 extents;
    };
    /// The axis-aligned box around the sprite as drawn now; zero extents when it has no size.
    /// `sprites` gives the own size when `size` is empty and may be null.
    Bounds GetBounds(SpriteCache* sprites) const;
    /// Width and height in world units as drawn, with the transform's scale (never negative);
    /// empty when the sprite has no size. `sprites` may be null.
    std::optional<Vector2> WorldSize(SpriteCache* sprites) const;

    /// Draws the sprite as `camera` sees it; called by the render system while it draws.
    void Draw(DrawContext& context, const Camera& camera);
    /// True when the sprite, drawn now as `camera` sees it, hides every pixel of the output: an
    /// opaque picture in full alpha, upright, over the whole screen.
    bool HidesOutput(DrawContext& context, const Camera& camera) const;
    /// Order among renderers of equal sortingOrder and z; given when created.
    uint64_t CreationOrder() const { return m_CreationOrder; }
    /// World position as drawn this frame: what only the physics steps move is drawn between
    /// its last two step states, at the frame's time; anything else where it stands.
    Vector3 DrawnPosition() const;
    /// The texture offset as drawn this frame, between step states in the same way.
    Vector2 DrawnTextureOffset() const;

protected:
    void OnCreate() override;

private:
    friend class RenderSystem;

    // Where and how the sprite lands on the screen this frame.
    struct Placement {
        Vector3 screen;
        float widthPx = 0, heightPx = 0;
        float angle = 0;
        float across = 1;
        bool mirrorX = false, mirrorY = false;
        // The size of the texture it is drawn from (one tile of a tiled sprite).
        int rasterW = 0, rasterH = 0;
    };
    std::optional<Placement> Place(const DrawContext& context, const Camera& camera) const;
    // The raster to draw from: the drawn size once it has settled or when it is made already;
    // while it changes (a scale tween), a size a little above it from a fixed ladder, so that the
    // animation makes a few rasters once and not one a frame.
    std::pair<int, int> RasterSize(const SpriteCache& sprites, const Placement& at) const;
    void NoteDrawnSize(const Placement& at);
    void DrawTiled(DrawContext& context, const SpriteCache::Picture& picture, const Placement& at,
                   Vector2 offset);
    // Called by the render system around each physics step.
    void BeginStep();
    void EndStep();

    uint64_t m_CreationOrder = 0;
    // The states before and after the last physics step that saw this renderer.
    Vector3 m_StepFrom, m_StepTo;
    Vector2 m_OffsetFrom, m_OffsetTo;
    bool m_InStep = false;
    bool m_Stepped = false;
    int m_DrawnW = 0, m_DrawnH = 0;
    int m_SteadyFrames = 0;
    std::vector<SDL_Vertex> m_Vertices;
    std::vector<int> m_Indices;
};

}  // namespace platform
