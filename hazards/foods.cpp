/*
 * Takes a falling fish through a life that can be repeated: InitFood places it and lets it fall,
 * physics steps move it, and the first contact with the player or the boundary ends the fall.
 * Eating raises the HUD's food and gold, then moves the eat effect and a copy of the pop-up to the
 * scene root, so that they stay visible once the fish is inactive. The dead flag, cleared by
 * InitFood, makes a fish count once per fall. Retirement goes through the manager if there is one,
 * else straight to Dead.
 */
#include "hazards/foods.h"

#include <string>

#include "app/sound_manager.h"
#include "hazards/foods_manager.h"
#include "hazards/tags.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"
#include "run/game_play.h"

namespace {

// Moves `object` to the scene root where it stands now.
void DetachKeepingPlace(platform::GameObject& object) {
    // Read before the parent goes and written back after: an unscaled child 1 above a fish at y 5
    // stays at y 6.
    const platform::Vector3 at = object.GetTransform().Position();
    object.SetParent(nullptr);
    object.GetTransform().SetPosition(at);
}

// Tweens the world y of a root object.
void TweenY(platform::GameObject& object, float to, double seconds) {
    platform::TweenManager& tweens = object.GetWorld().Tweens();
    platform::Transform* t = &object.GetTransform();
    platform::TweenDef def{.duration = seconds};
    def.target = &object;
    tweens.To([t] { return t->Position().y; },
              [t](float y) {
                  // The position is read afresh at each step, so the tween changes y alone.
                  platform::Vector3 p = t->Position();
                  p.y = y;
                  t->SetPosition(p);
              },
              to, def);
}

// Fades the pop-up's capsule and number out, slowly at first so the number reads while it
// rises.
void FadeOut(platform::GameObject& popUp, double seconds) {
    // Held as refs and tested at each use, since the pop-up is destroyed at about the moment the
    // fade ends.
    platform::Ref<platform::SpriteRenderer> capsule(popUp.GetComponent<platform::SpriteRenderer>());
    platform::Ref<platform::TextRenderer> number(
        popUp.GetComponentInChildren<platform::TextRenderer>());
    platform::TweenDef def{.duration = seconds, .ease = platform::Ease::InCubic};
    def.target = &popUp;
    // One tween drives both alphas, starting from the capsule's. With the cubic ease, half the
    // time gives an eighth of the fade: 1 has dropped only to 0.875.
    popUp.GetWorld().Tweens().To([capsule] { return capsule ? capsule.Get()->color.a : 0.0f; },
                                 [capsule, number](float a) {
                                     if (auto* c = capsule.Get()) c->color.a = a;
                                     if (auto* n = number.Get()) n->color.a = a;
                                 },
                                 0.0f, def);
}

}  // namespace

void Foods::InitFood() {
    if (!trans) trans = &GetTransform();
    m_GamePlay = GamePlay::Instance();
    // Zero means "not yet set", so the first call records the place and later calls return to it.
    if (defaultPos == platform::Vector3{}) {
        defaultPos = trans->Position();
    } else {
        // Every reuse drops the fish down the column it was cloned in.
        trans->SetPosition(defaultPos);
    }
    // Taken after the reset above, so a reused fish gets the same path: from y 13.5 the end is y
    // -46.5.
    startPos = trans->Position();
    endPos = startPos - platform::Vector3{0, 60, 0};
    smoothing = GetSpeed() * 1.5f;
    if (FoodsManager* pool = FoodsManager::Instance()) pool->Add(this);
    dead = false;
    allowMove = true;
    HangEatEffect();
}

void Foods::Dead() {
    allowMove = false;
    Object().SetActive(false);
}

platform::Task Foods::SetParentForEffect(float time) {
    co_await platform::WaitSeconds{time};
    HangEatEffect();
}

void Foods::OnPhysicsStep() {
    if (allowMove) Fall(trans ? *trans : GetTransform(), velocity);
}

void Foods::OnTriggerContact(platform::GameObject& other) {
    // Further contacts in the same fall are ignored, so one fish cannot pay twice.
    if (dead) return;
    FoodsManager* pool = FoodsManager::Instance();
    if (other.Tag() == Tags::player) {
        dead = true;
        if (SoundManager* sound = SoundManager::Instance()) sound->GetFish();
        GamePlay* hud = m_GamePlay ? m_GamePlay.Get() : GamePlay::Instance();
        if (hud) {
            hud->UpdateFood(hud->food + 1);
            hud->UpdateGold(hud->gold + points);
        }
        // Both must run before the fish is retired: while still its children, the effect and the
        // pop-up would be hidden with it.
        PlayEatEffect();
        ShowPopUp();
        if (pool) {
            pool->Dead(this);
        } else {
            Dead();
        }
    } else if (other.Tag() == Tags::boundary) {
        dead = true;
        if (pool) {
            pool->Dead(this);
            pool->Remove(this);
        } else {
            Dead();
        }
    }
}

void Foods::HangEatEffect() {
    if (!eatEffect) return;
    eatEffect->SetParent(&Object());
    // Zeroed after the reparenting, so the effect sits on the fish wherever it was last played.
    eatEffect->GetTransform().localPosition = {};
    eatEffect->SetActive(false);
}

void Foods::PlayEatEffect() {
    if (!eatEffect) return;
    DetachKeepingPlace(*eatEffect);
    eatEffect->SetActive(true);
    // Practically a jump, to half a unit below the pop-up's anchor: anchor y 3 gives 2.5. It needs
    // the detachment above, as it works in world y.
    if (effect) TweenY(*eatEffect, effect->GetTransform().Position().y - 0.5f, 0.01);
    if (auto* particles = eatEffect->GetComponentInChildren<platform::ParticleSystem>()) {
        particles->Play();
    }
    // Never finishes: the fish goes inactive in this same contact, and InitFood takes the effect
    // back instead.
    StartTask(SetParentForEffect(2));
}

void Foods::ShowPopUp() {
    if (!effect || effectTemplate.empty()) return;
    platform::GameObject* popUp = GetWorld().Clone(effectTemplate, effect);
    if (!popUp) return;
    DetachKeepingPlace(*popUp);
    popUp->SetActive(true);
    if (auto* number = popUp->GetComponentInChildren<platform::TextRenderer>()) {
        number->text = "+" + std::to_string(points);
    }
    TweenY(*popUp, popUp->GetTransform().Position().y + 2, 0.75);
    FadeOut(*popUp, 0.75);
    // Delayed calls outlive the fish's deactivation, which follows at once.
    platform::Ref<platform::GameObject> gone(popUp);
    // The delay matches the rise and the fade; the ref is empty if the pop-up has already gone.
    Invoke("DestroyPopUp", 0.75, [gone] {
        if (platform::GameObject* p = gone.Get()) p->GetWorld().Destroy(*p);
    });
}
