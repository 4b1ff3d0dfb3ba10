#pragma once

#include "platform/scene/vector3.h"

namespace platform {
class Camera;
class GameObject;
}  // namespace platform

/// Geometry helpers of the run: screen bounds from viewport corners, the play area, and angles
/// between points.
class Calculation {
public:
    /// The width / height of the screen the run is laid out for; wider windows show more space
    /// beside it, where nothing falls.
    static constexpr float kReferenceAspect = 9.0f / 16.0f;

    /// World x of the viewport point (pos.x, pos.y).
    static float CalculationBoundXAt(platform::Vector3 pos, const platform::Camera& camera);
    /// World y of the viewport point (pos.x, pos.y).
    static float CalculationBoundAtY(platform::Vector3 pos, const platform::Camera& camera);
    /// Angle in degrees of the line from pos1 to pos2.
    static float AngleOfTwoPoints(platform::Vector3 pos1, platform::Vector3 pos2);
    /// Half the width in world units of the play area, centred on the camera: the column the
    /// reference screen shows, or the whole view on a screen narrower than that.
    static float PlayAreaHalfWidth(const platform::Camera& camera);
    /// The lowest screen y (pixels, origin top left) that the active children of `ui` reach, as
    /// laid out now; 0 when `ui` is inactive or none of them has a rectangle.
    static float LowestEdgeOnScreen(const platform::GameObject& ui);
};
