#pragma once

#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/vector3.h"

namespace platform {

class World;

/// The orthographic camera of the world: its transform's position is the centre of the view and
/// `orthographicSize` is half the visible height in world units; the width follows the output's
/// aspect ratio. Rotation is not applied. Screen points are pixels with the origin at the top left
/// (y down), viewport points run 0..1 from the bottom left, world points have y up.
class Camera : public Component {
public:
    /// Half the visible height in world units; values at or below 0 count as a tiny positive one.
    float orthographicSize = 5;
    /// Colour the frame is cleared to when this is the main camera.
    Color backgroundColor = Color::FromRGBA8(6, 8, 24);

    /// Output size in pixels (each at least 1); the render system sets it every frame.
    void SetOutputSize(int width, int height);
    /// Output width in pixels.
    int OutputWidth() const { return m_Width; }
    /// Output height in pixels.
    int OutputHeight() const { return m_Height; }
    /// Pixels per world unit at the current output size.
    float PixelsPerUnit() const;
    /// A screen point (pixels, origin top left; z = distance in front of the camera) in the world.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    /// A world point on the screen (pixels, origin top left; z = distance from the camera).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// A viewport point (0..1, origin bottom left; z = distance in front of the camera) in the
    /// world.
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    /// A world point in the viewport (0..1, origin bottom left).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    /// The first live camera on an object active in the hierarchy, or null.
    static Camera* Main(const World& world);

protected:
    void OnCreate() override;

private:
    float HalfHeight() const;

    int m_Width = 540;
    int m_Height = 960;
};

}  // namespace platform
