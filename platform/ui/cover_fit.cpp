/*
 * Recomputes the rectangle from the parent's size on enabling and in each late update, overwriting
 * its anchors, position and size.
 */
#include "platform/ui/cover_fit.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"

namespace platform {

void CoverFit::Fit() {
    auto* rect = Object().GetComponent<RectTransform>();
    const Transform* parent = GetTransform().Parent();
    const auto* parentRect = parent ? parent->Object().GetComponent<RectTransform>() : nullptr;
    if (!rect || !parentRect || aspect <= 0) return;
    const Vector2 room = parentRect->Size();
    float width = std::max(room.x, room.y * aspect);
    // With room 1200 x 1600 and aspect 0.5625, covering takes width 1200; a keep.y of 0.9 lowers
    // it to 900 / 0.9 = 1000.
    if (keep.x > 0) width = std::min(width, room.x / keep.x);
    if (keep.y > 0) width = std::min(width, room.y * aspect / keep.y);
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->anchoredPosition = {0, 0};
    rect->sizeDelta = {width, width / aspect};
}

}  // namespace platform
