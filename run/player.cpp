#include "run/player.h"

#include <algorithm>
#include <cmath>

#include "app/current_world.h"
#include "app/game_settings.h"
#include "app/sound_manager.h"
#include "hazards/tags.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "platform/tween/tween_manager.h"
#include "run/calculation.h"
#include "run/drag_input.h"
#include "run/game_play.h"
#include "run/penguin.h"
#include "run/surf.h"

using platform::Vector3;

namespace {

// The steering's floor, well above the bottom of the screen.
constexpr float kFloorY = -4.5f;
// Kept between the board's tip and the side of the play area.
constexpr float kBoardGap = 0.15f;

}  // namespace

Player* Player::Instance() {
    return platform::Instance<Player>(CurrentWorld());
}

void Player::OnFirstFrame() {
    untouchable = GetWorld().GetSettings().Get(game_settings::kUntouchable);
    if (untouchable) platform::Log::Warning("qa.untouchable: hits are ignored in this run");
    if (surf) surSpriteRender = surf->Object().GetComponent<platform::SpriteRenderer>();
    typeMove = MovementType::MOBILE;
    IsReady();
    MeasureReach();
    UpdateBounds();
}

// Every sprite under the penguin counts, shown or not (the other variant, the shield), as laid
// out when upright: the reach is the same for every outfit and does not swing with the tilt.
void Player::MeasureReach() {
    float left = 0, right = 0, top = 0, bottom = 0, board = 0;
    const auto visit = [&](const auto& self, const platform::Transform& parent, Vector3 at,
                           Vector3 scale) -> void {
        for (const platform::Transform* t : parent.Children()) {
            const Vector3 p{at.x + scale.x * t->localPosition.x,
                            at.y + scale.y * t->localPosition.y, 0};
            const Vector3 s{scale.x * t->localScale.x, scale.y * t->localScale.y, 1};
            const auto* r = t->Object().GetComponent<platform::SpriteRenderer>();
            if (r && r->size) {
                const float hx = std::abs(r->size->x * s.x) / 2;
                const float hy = std::abs(r->size->y * s.y) / 2;
                left = std::min(left, p.x - hx);
                right = std::max(right, p.x + hx);
                top = std::max(top, p.y + hy);
                bottom = std::min(bottom, p.y - hy);
                if (r == surSpriteRender) board = hx;
            }
            self(self, *t, p, s);
        }
    };
    visit(visit, GetTransform(), {}, GetTransform().LossyScale());
    // The board keeps a little gap to the edge; the shield, when wider, reaches further.
    m_ReachSide = std::max({board + kBoardGap, -left, right});
    m_ReachAbove = top;
    m_ReachBelow = -bottom;
}

void Player::UpdateBounds() {
    if (!m_Camera) return;
    // The column the portrait screen shows, whatever the window: obstacles and fish fall there
    // and nowhere else, so wider windows must not let the penguin hide beside it.
    const float middle = m_Camera->GetTransform().Position().x;
    const float half = Calculation::PlayAreaHalfWidth(*m_Camera);
    minX = std::min(middle - half + m_ReachSide, middle);
    maxX = std::max(middle + half - m_ReachSide, middle);
    // The HUD's counters cover the top of the screen; the penguin's head and its shield stay
    // below the lowest of them.
    float top = 0;
    if (const GamePlay* hud = GamePlay::Instance()) {
        top = Calculation::LowestEdgeOnScreen(hud->Object());
    }
    const float bottom = Calculation::CalculationBoundAtY({0, 0, 0}, *m_Camera);
    minY = std::max(kFloorY, bottom + m_ReachBelow);
    maxY = std::max(minY, m_Camera->ScreenToWorldPoint({0, top, 0}).y - m_ReachAbove);

    // A window made smaller can leave the penguin outside; it comes back to the edge. Below the
    // floor it may be: it flies in from there.
    if (!m_ThisTransform) return;
    const Vector3 at = m_ThisTransform->localPosition;
    const Vector3 inside{std::clamp(at.x, minX, maxX), std::min(at.y, maxY), at.z};
    if (!(inside == at)) m_ThisTransform->localPosition = inside;
}

void Player::IsReady() {
    DragInput::FlyIn(*this, 2.4);
}

void Player::OnUpdate() {
    if (DragInput::Update(*this)) Reset();
    // A finger that moved since the last step steers now, so the penguin answers in this frame
    // rather than at the next step.
    if (!(lastTouch == Vector3{}) && !(lastTouch == m_SteeredTouch)) Steer();
}

void Player::OnPhysicsStep() {
    Steer();
}

void Player::Steer() {
    if (!m_ThisTransform || !m_Camera) return;
    platform::TweenManager& tweens = GetWorld().Tweens();
    if (firstTouch == Vector3{} || lastTouch == Vector3{}) {
        DefaultRotation();
        return;
    }
    m_SteeredTouch = lastTouch;
    const Vector3 from = m_Camera->ScreenToWorldPoint(firstTouch);
    const Vector3 to = m_Camera->ScreenToWorldPoint(lastTouch);
    const Vector3 at = m_ThisTransform->localPosition;
    const platform::TweenDef ease{.duration = platform::GameTime::FixedDeltaTime * speed,
                                  .ease = platform::Ease::OutQuad,
                                  .target = &Object(),
                                  .moveThisFrame = true};
    platform::Transform* t = m_ThisTransform;

    const float targetX = std::clamp(lastPlayerPosition.x + (to.x - from.x), minX, maxX);
    RotateFollowX(targetX - at.x);
    // A new ease toward the finger at every step replaces the last one; it moves in this very
    // frame, so the penguin never stands still or steps back between two steps.
    if (Tween* old = m_MoveX.Get()) old->Kill();
    m_MoveX = &tweens.To([t] { return t->localPosition.x; },
                         [t](float x) { t->localPosition.x = x; }, targetX, ease);

    const float targetY = std::clamp(lastPlayerPosition.y + (to.y - from.y), minY, maxY);
    if (Tween* old = m_MoveY.Get()) old->Kill();
    m_MoveY = &tweens.To([t] { return t->localPosition.y; },
                         [t](float y) { t->localPosition.y = y; }, targetY, ease);
}

void Player::RotateFollowX(float deltaX) {
    const float direction = std::clamp(minAngleZ * deltaX, minAngleZ, maxAngleZ);
    if (penguin) penguin->Rotation(speedTurn, direction);
    if (surf) surf->UpdateRotation(speedTurn, direction);
    TurnTo(direction);
}

void Player::DefaultRotation() {
    // At rest, or on its way there: an idle penguin starts no tween per step.
    const Tween* turn = m_Turn.Get();
    const bool turning = turn && turn->IsActive();
    if (turning ? m_TurnTarget == 0
                : !m_ThisTransform || m_ThisTransform->localEulerAngles.z == 0) {
        return;
    }
    TurnTo(0);
}

void Player::TurnTo(float angleZ) {
    if (!m_ThisTransform) return;
    const double duration = platform::GameTime::FixedDeltaTime * rotate_Speed;
    m_TurnTarget = angleZ;
    if (Tween* old = m_Turn.Get()) old->Kill();
    m_Turn = &GetWorld().Tweens().Rotate(*m_ThisTransform, {0, 0, angleZ},
                                         {.duration = duration, .moveThisFrame = true});
}

void Player::Reset() {
    if (m_ThisTransform) lastPlayerPosition = m_ThisTransform->Position();
    ResetTouch();
    DefaultRotation();
}

void Player::ResetTouch() {
    firstTouch = lastTouch = {};
}

float Player::GetRadius() const {
    if (!m_useScaleAsSize) return m_radius;
    const Vector3 scale = GetTransform().LossyScale();
    return std::max(scale.x, scale.y);
}

void Player::PlayerDieEffectNSound() {
    if (untouchable) {
        canMove = true;  // the hazard stopped the steering
        return;
    }
    canMove = false;
    ResetTouch();  // input stops here; a release during the offer would never be seen
    if (!deathParticle.empty()) {
        if (platform::GameObject* burst = GetWorld().Clone(deathParticle)) {
            burst->GetTransform().SetPosition(GetTransform().Position());
            burst->SetParent(nullptr);
            burst->SetActive(true);
            if (auto* particles = burst->GetComponentInChildren<platform::ParticleSystem>()) {
                particles->Play();
            }
            platform::Ref<platform::GameObject> clone(burst);
            Invoke("DestroyDeathParticle", 2, [clone] {
                if (platform::GameObject* b = clone.Get()) b->GetWorld().Destroy(*b);
            });
        }
    }
    if (surf) {
        surf->EnableTrailParticle(false);
        surf->Object().SetActive(false);
    }
    if (penguin) penguin->Object().SetActive(false);
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundPenguineExplosion();
}

void Player::PlayerRevival() {
    StartTask(PlayerRevivalAction());
}

platform::Task Player::PlayerRevivalAction() {
    if (surf) {
        surf->Object().SetActive(true);
        surf->EnableTrailParticle(true);
    }
    if (penguin) penguin->Object().SetActive(true);
    if (m_Shield) m_Shield->SetActive(true);
    // A finger lifted while the penguin was down left its drag behind; the next press starts anew.
    ResetTouch();
    canMove = true;
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundPenguineRevival();
    platform::PolygonCollider2D* collider =
        surf ? surf->Object().GetComponent<platform::PolygonCollider2D>() : nullptr;
    if (collider) collider->SetEnabled(false);
    platform::Ref<platform::PolygonCollider2D> guard(collider);
    co_await platform::WaitSeconds{3};
    if (m_Shield) m_Shield->SetActive(false);
    if (auto* c = guard.Get()) c->SetEnabled(true);
}

void Player::OnCollision(platform::GameObject& other) {
    if (other.Tag() == Tags::obstacle) Dead();
}

void Player::Dead() {
    canMove = false;
    GetWorld().Destroy(Object());
}
