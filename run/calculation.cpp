/*
 * Stateless helpers that turn viewport corners, points and laid-out UI into world or screen
 * measures.
 */
#include "run/calculation.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"

float Calculation::CalculationBoundXAt(platform::Vector3 pos, const platform::Camera& camera) {
    return camera.ViewportToWorldPoint({pos.x, pos.y, 0}).x;
}

float Calculation::CalculationBoundAtY(platform::Vector3 pos, const platform::Camera& camera) {
    return camera.ViewportToWorldPoint({pos.x, pos.y, 0}).y;
}

float Calculation::AngleOfTwoPoints(platform::Vector3 pos1, platform::Vector3 pos2) {
    // Radians to degrees, within -180 to 180: from (0, 0) to (0, 1) gives 90. Swapping the points
    // turns the result by half a circle.
    return std::atan2(pos2.y - pos1.y, pos2.x - pos1.x) * 57.29578f;
}

float Calculation::PlayAreaHalfWidth(const platform::Camera& camera) {
    // The orthographic size is half the view's height, so a size of 5 gives a column half-width of
    // 2.8125.
    const float column = camera.orthographicSize * kReferenceAspect;
    const float view = CalculationBoundXAt({1, 1, 0}, camera) - camera.GetTransform().Position().x;
    return std::min(column, view);
}

float Calculation::LowestEdgeOnScreen(const platform::GameObject& ui) {
    float lowest = 0;
    if (!ui.ActiveInHierarchy()) return lowest;
    for (const platform::Transform* child : ui.GetTransform().Children()) {
        const platform::GameObject& o = child->Object();
        const auto* rect = o.GetComponent<platform::RectTransform>();
        if (!rect || !o.ActiveInHierarchy()) continue;
        const platform::UIRect r = rect->ScreenRect();
        // Screen y grows downwards, so the lowest edge is the largest sum: y 40 with height 60
        // reaches 100.
        if (r.width > 0 && r.height > 0) lowest = std::max(lowest, r.y + r.height);
    }
    return lowest;
}
