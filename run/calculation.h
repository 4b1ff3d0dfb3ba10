#pragma once

#include "platform/scene/vector3.h"

namespace platform {
class Camera;
}

/// Geometry helpers of the run: screen bounds from viewport corners, and angles between points.
class Calculation {
public:
    /// World x of the viewport point (pos.x, pos.y).
    static float CalculationBoundXAt(platform::Vector3 pos, const platform::Camera& camera);
    /// World y of the viewport point (pos.x, pos.y).
    static float CalculationBoundAtY(platform::Vector3 pos, const platform::Camera& camera);
    /// Angle in degrees of the line from pos1 to pos2.
    static float AngleOfTwoPoints(platform::Vector3 pos1, platform::Vector3 pos2);
};
