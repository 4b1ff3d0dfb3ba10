#include "run/offset_movement.h"

// First version; the scroll follows.
float OffsetMovement::GetSpeed() const {
    return 0;
}
void OffsetMovement::ChangeEffectMovement() {}
void OffsetMovement::ChangeOffset() {}
void OffsetMovement::OnFirstFrame() {}
void OffsetMovement::OnPhysicsStep() {}
platform::Task OffsetMovement::Movement(float time) {
    (void)time;
    co_return;
}
