#include "run/calculation.h"

#include <cmath>

#include "platform/render/camera.h"

float Calculation::CalculationBoundXAt(platform::Vector3 pos, const platform::Camera& camera) {
    return camera.ViewportToWorldPoint({pos.x, pos.y, 0}).x;
}

float Calculation::CalculationBoundAtY(platform::Vector3 pos, const platform::Camera& camera) {
    return camera.ViewportToWorldPoint({pos.x, pos.y, 0}).y;
}

float Calculation::AngleOfTwoPoints(platform::Vector3 pos1, platform::Vector3 pos2) {
    return std::atan2(pos2.y - pos1.y, pos2.x - pos1.x) * 57.29578f;
}
