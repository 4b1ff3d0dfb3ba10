/*
 * Slides a notice into view and takes it out again after a delay, by moving its anchored position
 * between two heights. ShowWarning both starts the slide in and schedules Hide, so callers need no
 * second call.
 */
#include "ui/dialogue_notification.h"

#include "app/current_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/rect_transform.h"

namespace {

// The two heights mirror each other around 0, so each full slide covers 188 units.
constexpr float kShownY = -94;
constexpr float kHiddenY = 94;
constexpr double kSlideSeconds = 1.5;
// Counted from the start of the slide in: of these 3 seconds 1.5 go on the slide, leaving 1.5 at
// rest.
constexpr double kShowSeconds = 3;

}  // namespace

DialogueNotification* DialogueNotification::Instance() {
    return platform::Instance<DialogueNotification>(CurrentWorld());
}

void DialogueNotification::OnFirstFrame() {
    if (warningObj) warningObj->SetActive(false);
}

void DialogueNotification::ShowWarning() {
    if (warningObj) warningObj->SetActive(true);
    Invoke("Hide", kShowSeconds, [this] { Hide(); });
    if (!waringRect) return;
    platform::RectTransform* rect = waringRect;
    GetWorld().Tweens().To([rect] { return rect->anchoredPosition; },
                           [rect](platform::Vector2 v) { rect->anchoredPosition = v; },
                           platform::Vector2{0, kShownY},
                           {.duration = kSlideSeconds, .target = &rect->Object()});
}

// Only the position changes here; warningObj stays active after the slide out.
void DialogueNotification::Hide() {
    if (!waringRect) return;
    platform::RectTransform* rect = waringRect;
    GetWorld().Tweens().To([rect] { return rect->anchoredPosition; },
                           [rect](platform::Vector2 v) { rect->anchoredPosition = v; },
                           platform::Vector2{0, kHiddenY},
                           {.duration = kSlideSeconds, .target = &rect->Object()});
}
