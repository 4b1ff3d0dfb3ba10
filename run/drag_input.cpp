/*
 * Turns one frame of touch or mouse input into the caller's drag state, keeping nothing itself. A
 * press stores the start and clears the latest point, movement fills that point in, and a release
 * returns true with the points left for the caller to reset.
 */
#include "run/drag_input.h"

#include "platform/input/input.h"
#include "run/player.h"

bool DragInput::Read(const platform::Input& input, MovementType type, platform::Vector3 position,
                     platform::Vector3& firstTouch, platform::Vector3& lastTouch,
                     platform::Vector3& lastPlayerPosition) {
    if (type == MovementType::MOBILE) {
        if (input.Touches().empty()) return false;
        const platform::Touch& touch = input.Touches().front();
        const platform::Vector3 at{touch.position.x, touch.position.y, 0};
        switch (touch.phase) {
            case platform::TouchPhase::Began:
                // A press starts a drag from where the finger is, whatever came before.
                firstTouch = at;
                // Zero means the pointer has not moved yet, so a plain tap steers nothing.
                lastTouch = {};
                lastPlayerPosition = position;
                return false;
            case platform::TouchPhase::Moved:
                if (at.x != firstTouch.x || at.y != firstTouch.y) lastTouch = at;
                return false;
            case platform::TouchPhase::Ended:
                return true;
            default:
                return false;
        }
    }
    const platform::Vector2 mouse = input.MousePosition();
    const platform::Vector3 at{mouse.x, mouse.y, 0};
    if (input.GetMouseButtonDown(0)) {
        firstTouch = at;
        lastTouch = {};
        lastPlayerPosition = position;
    }
    if (input.GetMouseButtonUp(0)) return true;
    // A button held still on the starting point leaves `lastTouch` alone, and so is no drag yet.
    if (input.GetMouseButton(0) && !(at == firstTouch)) lastTouch = at;
    return false;
}
