#include "hazards/obstacle.h"

// First version; the falling and contacts follow.
void Obstacle::Respawn() {
    UpdatePos(defaultPos);
}
void Obstacle::UpdatePos(platform::Vector3 pos) {
    (void)pos;
}
float Obstacle::GetSpeed() const {
    return 0;
}
void Obstacle::Dead() {}
void Obstacle::OnEnable() {
    dead = false;
}
void Obstacle::OnPhysicsStep() {}
void Obstacle::OnTriggerContact(platform::GameObject& other) {
    (void)other;
}
