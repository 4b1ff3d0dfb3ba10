#pragma once

#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/vector3.h"

namespace platform {

/// Draws the text of the TextLabel on the same object again behind it, shifted by `effectDistance`
/// in 4 (or 8) directions in `effectColor`, so that it reads on any background.
class Outline : public Component {
public:
    /// Colour of the outline copies; its alpha is multiplied by the label's.
    Color effectColor{0, 0, 0, 0.5f};
    /// Shift of the copies in reference units (x right, y up); each copy takes the signs ±x, ±y.
    Vector2 effectDistance{2, -2};
    /// Also draws the four straight shifts (left, right, up, down): a rounder, heavier outline.
    bool eightDirections = false;
};

}  // namespace platform
