/*
 * Runs one laser shot from aiming to sleep. EmitMe places the beam and starts two tweens, growth
 * and fade; when the fade completes, ScaleDownTheLaser times the shot, switches the collider on
 * and off, and ends in Sleep, which deactivates the object. A pause during the charge freezes the
 * fade until ResumeLaser plays it on.
 */
#include "hazards/laser.h"

#include <cmath>
#include <numbers>

#include "app/sound_manager.h"
#include "hazards/tags.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"
#include "run/game.h"
#include "run/player.h"

namespace {

// Without a Game the run counts as not paused, so the laser still charges and fires.
bool RunPaused() {
    const Game* game = Game::Instance();
    return game && game->IsGamePaused();
}

// Takes a member pointer so that the clip is looked up only once a sound manager is known to
// exist; without one the call does nothing.
void PlayClip(SoundManager::Clip SoundManager::*clip) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->*clip);
}

}  // namespace

void Laser::OnCreate() {
    isPaused = false;
    GetTransform().localScale = {0, 0, 0};
    boxCollider = Object().GetComponent<platform::BoxCollider2D>();
    if (boxCollider) boxCollider->SetEnabled(false);
    laserSpriteRenderer = Object().GetComponent<platform::SpriteRenderer>();
    if (laserSpriteRenderer) color = laserSpriteRenderer->color.WithAlpha(0);
    ApplyColor();
}

// Drops a pending shot when the object goes inactive; the tweens are ended by KillCharge instead.
void Laser::OnDisable() {
    StopAllTasks();
}

void Laser::EmitMe() {
    const Game* game = Game::Instance();
    Player* player = Player::Instance();
    // Nothing to aim at: back to sleep, or this laser would block every later one.
    if ((game && game->IsOver()) || !player) {
        Sleep();
        return;
    }
    // Two fades must not drive the same alpha, so what is left of an earlier charge ends first.
    KillCharge();
    ApplyColor();
    if (centerSpriteLaser) centerSpriteLaser->Object().SetActive(true);

    platform::Random& random = GetWorld().GetRandom();
    platform::Transform& t = GetTransform();
    const platform::Vector3 target = player->GetTransform().Position();
    if (random.Range(0, 2) == 1) {
        t.SetPosition(target);
        t.localEulerAngles = {0, 0, 0};
    } else {
        t.SetPosition({random.Range(-3.6f, 3.6f), 9.91f, 0});
        const platform::Vector3 from = t.Position();
        // From (0, 9.91) to a target at (0, -5) atan2 gives -90 degrees, and taking off 90 leaves
        // a rotation of -180.
        const float angle =
            std::atan2(target.y - from.y, target.x - from.x) * 180 / std::numbers::pi_v<float>;
        // The beam lies along its local y axis.
        t.localEulerAngles = {0, 0, angle - 90};
    }
    if (effect) {
        effect->GetTransform().SetPosition(t.Position());
        effect->GetTransform().localEulerAngles = t.localEulerAngles;
    }

    platform::TweenManager& tweens = GetWorld().Tweens();
    m_ScaleTween = &tweens.Scale(t, scaleTo, {.duration = timeScale});
    PlayClip(&SoundManager::laserPrepare);
    platform::TweenDef fade{.duration = timeScale};
    fade.target = &Object();
    // The fade writes to the sprite's alpha and leaves `color` as it is, so one ApplyColor wipes
    // the warning.
    platform::Tween& charge =
        tweens.To([this] { return laserSpriteRenderer ? laserSpriteRenderer->color.a : 0.0f; },
                  [this](float a) {
                      if (laserSpriteRenderer) laserSpriteRenderer->color.a = a;
                  },
                  ChargedAlpha, fade);
    tweener = &charge;
    charge
        .OnUpdate([this] {
            if (RunPaused() && !isPaused) Freeze();
        })
        .OnComplete([this] {
            if (!RunPaused()) {
                StartTask(ScaleDownTheLaser(0.1f));
                return;
            }
            m_ChargedWhilePaused = true;
            if (!isPaused) Freeze();
        });
}

void Laser::Freeze() {
    // Tasks are stopped for good, not suspended: only the fade and m_ChargedWhilePaused carry a
    // charge across the pause.
    if (platform::Tween* fade = tweener.Get()) fade->Pause();
    StopAllTasks();
    isPaused = true;
}

void Laser::ResumeLaser() {
    isPaused = false;
    // The flag is cleared before the shot starts, so a second call cannot fire it again.
    if (m_ChargedWhilePaused) {
        // The spent fade cannot play on, so the shot it would have started comes now.
        m_ChargedWhilePaused = false;
        if (Object().ActiveInHierarchy()) StartTask(ScaleDownTheLaser(0.1f));
        return;
    }
    if (platform::Tween* fade = tweener.Get()) fade->Play();
}

// Counted from the end of the charge with `time` at 0.1: the emitter goes out at 0.1 s, the
// collider is on from about 0.2 to 0.43 s, and the laser sleeps at about 1.93 s. LaserGlow draws
// the beam from the emitter and the collider, so this order also shapes what is seen.
platform::Task Laser::ScaleDownTheLaser(float time) {
    co_await platform::WaitSeconds{time};
    if (centerSpriteLaser) centerSpriteLaser->Object().SetActive(false);
    if (effect) effect->Play();
    PlayClip(&SoundManager::laserShoot);
    co_await platform::WaitSeconds{0.1};
    if (boxCollider) boxCollider->SetEnabled(true);
    // The shot effect shows the beam now.
    color.a = 0;
    ApplyColor();
    co_await platform::WaitSeconds{0.23};
    if (boxCollider) boxCollider->SetEnabled(false);
    co_await platform::WaitSeconds{1.5};
    Sleep();
}

platform::Task Laser::SleepAfter(float seconds) {
    co_await platform::WaitSeconds{seconds};
    Sleep();
}

void Laser::OnTriggerContact(platform::GameObject& other) {
    if (other.Tag() != Tags::player) return;
    // A shot that fires during a pause goes through the penguin harmlessly.
    if (const Game* game = Game::Instance(); game && !game->CanBeHit()) return;
    // The shot task would sleep much later; this one gets there first, and Sleep then stops the
    // other.
    StartTask(SleepAfter(0.4f));
    if (Player* player = Player::Instance()) {
        player->canMove = false;
        player->PlayerDieEffectNSound();
    }
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundDead();
    if (Game* game = Game::Instance()) game->EndGame();
}

// Deactivating the object is what lets LaserSystem emit again, since it skips a laser that is
// still active.
void Laser::Sleep() {
    StopAllTasks();
    KillCharge();
    isPaused = false;
    if (boxCollider) boxCollider->SetEnabled(false);
    GetTransform().localScale = {0, 0, 0};
    color.a = 0;
    ApplyColor();
    Object().SetActive(false);
}

void Laser::AwakeAgain() {
    isPaused = false;
    if (!Object().ActiveInHierarchy()) Object().SetActive(true);
}

void Laser::ApplyColor() {
    if (laserSpriteRenderer) laserSpriteRenderer->color = color;
}

// The references are reset as well, so a later freeze or resume finds no tween of an old charge.
void Laser::KillCharge() {
    m_ChargedWhilePaused = false;
    if (platform::Tween* fade = tweener.Get()) fade->Kill();
    if (platform::Tween* grow = m_ScaleTween.Get()) grow->Kill();
    tweener.Reset();
    m_ScaleTween.Reset();
}
