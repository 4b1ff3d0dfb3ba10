/*
 * Carries an obstacle from its placing back to the pool. UpdatePos arms it and fixes its fall
 * speed, OnPhysicsStep lets it fall, and the first contact that counts sets `dead`, which shuts
 * out later ones until it is enabled or placed again.
 */
#include "hazards/obstacle.h"

#include <string>

#include "app/sound_manager.h"
#include "hazards/obstacles_manager.h"
#include "hazards/tags.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "run/game.h"
#include "run/player.h"

void Obstacle::Respawn() {
    UpdatePos(defaultPos);
}

void Obstacle::UpdatePos(platform::Vector3 pos) {
    if (!trans) trans = &GetTransform();
    dead = false;
    allowMove = true;
    trans->SetPosition(pos);
    defaultPos = pos;
    startPos = trans->Position();
    const platform::Vector3 position = trans->Position();
    if (m_Type == ObstacleName::Ice ||
        (m_Type == ObstacleName::BlackHole && m_Level != Level::Super)) {
        // With k = 3 an obstacle at (1, 10) gets the target (-2, -50). The fall ignores endPos,
        // which serves Movement.
        const int k = GetWorld().GetRandom().Range(-5, 6);
        endPos = position - platform::Vector3{static_cast<float>(k), 60, 0};
    } else {
        endPos = position - platform::Vector3{0, 60, 0};
    }
    // Placed at speed 0, the obstacle hangs where it is until it is placed again, because Fall
    // does nothing with a smoothing of 0.
    smoothing = GetSpeed();
}

void Obstacle::Dead() {
    allowMove = false;
    Object().SetActive(false);
}

void Obstacle::OnEnable() {
    dead = false;
}

void Obstacle::OnPhysicsStep() {
    if (allowMove) Fall(trans ? *trans : GetTransform(), velocity);
}

void Obstacle::OnTriggerContact(platform::GameObject& other) {
    if (dead) return;
    const std::string& tag = other.Tag();
    if (tag == Tags::boundary) {
        dead = true;
        if (ObstaclesManager* pool = ObstaclesManager::Instance()) {
            std::erase_if(pool->m_Obstacles,
                          [this](const platform::Ref<Obstacle>& o) { return o.Get() == this; });
            pool->Dead(this);
        } else {
            Dead();
        }
    } else if (tag == Tags::player) {
        // A paused or finished run cannot be lost.
        if (const Game* game = Game::Instance(); game && !game->CanBeHit()) return;
        // Set only past the CanBeHit check, so a contact during a pause does not use the obstacle
        // up.
        dead = true;
        Player* player = other.GetComponent<Player>();
        if (!player) player = Player::Instance();
        if (player) {
            player->canMove = false;
            player->PlayerDieEffectNSound();
        }
        // The obstacle that hit the penguin vanishes at once.
        if (ObstaclesManager* pool = ObstaclesManager::Instance()) {
            pool->Dead(this);
        } else {
            Dead();
        }
        if (Game* game = Game::Instance()) game->EndGame();
        if (SoundManager* sound = SoundManager::Instance()) sound->SoundDead();
    }
}
