#include "hazards/foods.h"

// First version; the fall and the payout follow.
void Foods::InitFood() {}
float Foods::GetSpeed() const {
    return 0;
}
void Foods::Dead() {}
platform::Task Foods::SetParentForEffect(float time) {
    (void)time;
    co_return;
}
void Foods::OnPhysicsStep() {}
void Foods::OnTriggerContact(platform::GameObject& other) {
    (void)other;
}
