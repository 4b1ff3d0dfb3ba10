/*
 * Places the cells anew on each late update, so cells added or removed need no call to the grid.
 */
#include "bag/bag_grid.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"

void BagGrid::OnLateUpdate() {
    auto* content = Object().GetComponent<platform::RectTransform>();
    if (!content) return;
    // At least one column, as the count divides below.
    const int across = std::max(1, columns);
    const platform::Vector2 step = cellSize + spacing;
    int index = 0;
    for (platform::Transform* child : GetTransform().Children()) {
        auto* cell = child->Object().GetComponent<platform::RectTransform>();
        if (!cell) continue;
        const int column = index % across;
        const int row = index / across;
        cell->SetAnchor({0.5f, 1});
        cell->pivot = {0.5f, 0.5f};
        cell->sizeDelta = cellSize;
        // With the defaults the step is 220, so column 0 sits at -1.5 * 220 = -330 and row 0 at
        // -(20 + 100) = -120.
        cell->anchoredPosition = {(static_cast<float>(column) - (across - 1) / 2.0f) * step.x,
                                  -(padding + static_cast<float>(row) * step.y + cellSize.y / 2)};
        ++index;
    }
    const int rows = (index + across - 1) / across;
    // Five cells in fours make 2 rows: 40 + 440 - 20 = 460; the last row has no gap below it.
    content->sizeDelta.y =
        rows == 0 ? 0 : 2 * padding + static_cast<float>(rows) * step.y - spacing.y;
}
