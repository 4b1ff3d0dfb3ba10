#include "run/player.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

platform::Ref<Player> Player::m_Instance;

Player* Player::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}

// First version; steering follows.
void Player::PlayerDieEffectNSound() {
    canMove = false;
}
void Player::PlayerRevival() {}
float Player::GetRadius() const {
    return m_radius;
}
void Player::Reset() {}
void Player::ResetTouch() {
    firstTouch = lastTouch = {};
}
void Player::DefaultRotation() {}
void Player::RotateFollowX(float deltaX) {
    (void)deltaX;
}
void Player::OnFirstFrame() {}
void Player::OnUpdate() {}
void Player::OnPhysicsStep() {}
void Player::OnCollision(platform::GameObject& other) {
    (void)other;
}
void Player::IsReady() {}
void Player::ReadTouches() {}
void Player::ReadMouse() {}
void Player::Dead() {}
platform::Task Player::PlayerRevivalAction() {
    co_return;
}
