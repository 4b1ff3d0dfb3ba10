#pragma once

#include "platform/scene/vector3.h"

namespace platform {
class Input;
}

enum class MovementType;

/// The drag that steers the penguin (and the fish controller): where it began on the screen,
/// its latest different point, and where the steered object stood when it began.
struct DragInput {
    /// Reads this frame's pointer: touches for MOBILE, mouse button 0 for PC. Returns true when
    /// the drag ended in this frame (the caller resets).
    static bool Read(const platform::Input& input, MovementType type, platform::Vector3 position,
                     platform::Vector3& firstTouch, platform::Vector3& lastTouch,
                     platform::Vector3& lastPlayerPosition);
};
