#pragma once

#include <optional>
#include <vector>

#include "platform/render/draw_context.h"
#include "platform/scene/vector3.h"
#include "platform/ui/rect_transform.h"

namespace platform {

class GameObject;
class Graphic;

/// A graphic of a canvas in drawing order, with the screen rectangle it is clipped to.
struct CanvasItem {
    /// The graphic; owned by its object.
    Graphic* graphic = nullptr;
    /// Pixels outside this rectangle are neither drawn nor hit; none when nothing clips.
    std::optional<UIRect> clip;
};

/// The root of a screen-space UI tree. Layout happens in reference units (1080 × 1920 unless
/// set); the canvas scales them by min(width / 1080, height / 1920), so nothing is cut off or
/// stretched, and its own rectangle covers the whole screen (a wider screen gives a wider canvas).
/// It draws the active graphics below its object in hierarchy order, children over parents.
/// Objects with a ScrollView clip their children to their rectangle.
class Canvas : public ScreenLayer {
public:
    /// The screen size the layout is made for, in reference units.
    Vector2 referenceResolution{1080, 1920};
    /// Canvases with a higher order draw on top and take the pointer first.
    int sortingOrder = 0;

    /// Draws the canvas from its topmost opaque full-screen graphic up; called by the render
    /// system.
    void DrawLayer(DrawContext& context) override;
    /// True when one of the graphics hides the whole screen; called by the render system.
    bool HidesOutput(DrawContext& context) override;
    /// The sorting order.
    int LayerOrder() const override { return sortingOrder; }

    /// Sets the output size in pixels; the UI input and drawing keep it up to date. A size that
    /// is not positive is refused with a log line.
    void SetScreenSize(int width, int height);
    /// Output width in pixels.
    int ScreenWidth() const { return m_Width; }
    /// Output height in pixels.
    int ScreenHeight() const { return m_Height; }
    /// Pixels per reference unit.
    float ScaleFactor() const;
    /// The canvas's rectangle in reference units (it fills the screen).
    Vector2 Size() const;
    /// A canvas point (reference units, origin lower left, y up) in screen pixels (top left, y
    /// down).
    Vector2 CanvasToScreen(Vector2 point) const;
    /// A screen point in canvas reference units.
    Vector2 ScreenToCanvas(Vector2 point) const;

    /// The active graphics of this canvas in drawing order (the last is on top).
    std::vector<CanvasItem> Items() const;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void Collect(const GameObject& object, std::optional<UIRect> clip,
                 std::vector<CanvasItem>& out) const;
    Vector2 Reference() const;
    // Collects this frame's graphics and finds the topmost that hides all below it.
    void Prepare(DrawContext& context);

    int m_Width = 540;
    int m_Height = 960;
    // This frame's graphics, from the first one that shows.
    std::vector<CanvasItem> m_Items;
    size_t m_FirstShown = 0;
    bool m_Hides = false;
    uint64_t m_PreparedFrame = 0;
};

}  // namespace platform
