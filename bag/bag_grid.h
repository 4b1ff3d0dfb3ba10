#pragma once

#include "platform/scene/component.h"
#include "platform/scene/vector3.h"

/// Lays the bag's cells out in rows under the top of their content, in the order of its
/// children, and makes the content as tall as its rows, so that the list scrolls over all of
/// them.
class BagGrid : public platform::Component {
public:
    /// Size of a cell, in reference units.
    platform::Vector2 cellSize{200, 200};
    /// Room between cells.
    platform::Vector2 spacing{20, 20};
    /// Cells in a row.
    int columns = 4;
    /// Room above the first row and below the last.
    float padding = 20;

protected:
    void OnLateUpdate() override;
};
