/*
 * Moves UI rewards across the canvas and turns their background. Places are converted through
 * screen pixels: the target's pivot is projected to the screen, then brought into the space of the
 * moving object's parent, so the two may sit under different parents. FlyReward runs a scale tween
 * and a move tween side by side; the sounds, the label and the callback hang on the scale, while
 * the move works out its destination afresh at each update.
 */
#include "rewards/treasure_flight.h"

#include <memory>
#include <utility>

#include "app/sound_manager.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "rewards/treasure_item.h"

using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

namespace {

const RectTransform* ParentRect(const GameObject& object) {
    const platform::Transform* parent = object.GetTransform().Parent();
    return parent ? parent->Object().GetComponent<RectTransform>() : nullptr;
}

// The anchored position that puts `object`'s pivot at `screen` (pixels).
std::optional<Vector2> AnchoredPositionAt(const GameObject& object, Vector2 screen) {
    const auto* rect = object.GetComponent<RectTransform>();
    const RectTransform* parent = ParentRect(object);
    if (!rect || !parent) return std::nullopt;
    const std::optional<Vector2> local = parent->ScreenToLocal(screen);
    if (!local) return std::nullopt;
    // The anchors' point in the parent's space, whose origin is the parent's pivot.
    const Vector2 size = parent->Size();
    // Only `anchorMin` is read, so the result holds for a rectangle whose two anchors coincide.
    // With a parent 800 wide and pivot 0.5, an anchor at 0 lies at -400; a local x of 100 then
    // becomes an anchored x of 500.
    const Vector2 anchor{(rect->anchorMin.x - parent->pivot.x) * size.x,
                         (rect->anchorMin.y - parent->pivot.y) * size.y};
    return *local - anchor;
}

// Takes a pointer to member so that the clip is looked up only once the manager is known to exist.
void PlayClip(SoundManager::Clip SoundManager::*clip) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->*clip);
}

}  // namespace

std::optional<Vector2> AnchoredPositionOver(const GameObject& object, const GameObject& target) {
    const auto* to = target.GetComponent<RectTransform>();
    if (!to || !to->GetCanvas()) return std::nullopt;
    return AnchoredPositionAt(object, to->LocalToScreen({0, 0}));
}

void MoveUnderKeepingPlace(GameObject& object, GameObject& parent) {
    auto* rect = object.GetComponent<RectTransform>();
    const bool placed = rect && rect->GetCanvas();
    // Must be read before SetParent, as the new parent changes what the anchored position means.
    const Vector2 screen = placed ? rect->LocalToScreen({0, 0}) : Vector2{};
    object.SetParent(&parent);
    if (!placed) return;
    // Collapsing the anchors to the centre gives the single anchor point that AnchoredPositionAt
    // reckons from, so this has to come before the call.
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    if (const std::optional<Vector2> at = AnchoredPositionAt(object, screen)) {
        rect->anchoredPosition = *at;
    }
}

void FlyReward(GameObject& reward, GameObject& endPos, float delta, const RewardFlightDef& def,
               std::function<void()> onTakenAway) {
    platform::TweenManager& tweens = reward.GetWorld().Tweens();
    // Taken away before it has settled: its way out gives way to the way to the bag.
    tweens.Kill(reward);
    ItemTreasure* item = reward.GetComponent<ItemTreasure>();
    platform::Ref<platform::TextLabel> quantity(item ? item->m_txtQuantity : nullptr);
    platform::Transform& transform = reward.GetTransform();
    // An exact comparison: just 1 counts as coming out, and any other delta is handled as being
    // taken away.
    const bool out = delta == 1;
    if (out) {
        tweens.Rotate(transform, {0, 0, 360}, {.duration = 1, .ease = def.easeStyleRotate});
    }
    if (platform::TextLabel* label = quantity.Get()) label->Object().SetActive(false);
    platform::Tween& scale =
        tweens.Scale(transform, {delta, delta, delta},
                     {.duration = def.durationScale, .ease = def.easeStyleScale});
    if (out && def.giftStopAtStart) scale.OnStart([] { PlayClip(&SoundManager::giftStop); });
    const bool stopAtEnd = out && !def.giftStopAtStart;
    // The end of the scaling, not of the move, brings the label back and runs `onTakenAway`, so
    // `durationScale` decides when that happens. The label is held by Ref and looked up again
    // because it may be gone by then.
    scale.OnComplete([quantity, out, stopAtEnd, onTakenAway = std::move(onTakenAway)] {
        if (platform::TextLabel* label = quantity.Get()) label->Object().SetActive(true);
        if (stopAtEnd) PlayClip(&SoundManager::giftStop);
        if (!out && onTakenAway) onTakenAway();
    });
    // Follows the target's pivot all the way, so a resized window or a moving panel is met.
    auto* rect = reward.GetComponent<RectTransform>();
    if (!rect) return;
    platform::Ref<GameObject> self(&reward);
    platform::Ref<GameObject> goal(&endPos);
    const Vector2 from = rect->anchoredPosition;
    // Shared by the getter and the setter, which outlive this call.
    auto progress = std::make_shared<float>(0.0f);
    tweens.To([progress] { return *progress; },
              [progress, self, goal, from](float p) {
                  *progress = p;
                  GameObject* o = self.Get();
                  GameObject* g = goal.Get();
                  if (!o || !g) return;
                  const std::optional<Vector2> to = AnchoredPositionOver(*o, *g);
                  if (!to) return;
                  // The start is fixed but the goal is current: from x 100 to a goal at 300, half
                  // way is 200; if the goal has shifted to 400 by then, it is 250.
                  o->GetComponent<RectTransform>()->anchoredPosition = from + (*to - from) * p;
              },
              1.0f, {.duration = def.durationMove, .ease = def.easeStyleMove, .target = &reward});
}

void SpinBackground(GameObject& effect) {
    platform::TweenManager& tweens = effect.GetWorld().Tweens();
    tweens.Kill(effect);
    platform::Transform& t = effect.GetTransform();
    // The end angle is relative to the present one, so z 30 turns to 390, and the incremental loop
    // carries on from there without a jump.
    const platform::Vector3 turned{t.localEulerAngles.x, t.localEulerAngles.y,
                                   t.localEulerAngles.z + 360};
    tweens.Rotate(t, turned,
                  {.duration = 5,
                   .ease = platform::Ease::Linear,
                   .loops = -1,
                   .loopType = platform::LoopType::Incremental});
}
