/*
 * Works out how far out a hidden page rests and turns a back-key press into a click on the current
 * page's button; neither function keeps state of its own.
 */
#include "ui/sliding_page.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "ui/uis_manager.h"

namespace sliding_page {

float HiddenX(const platform::RectTransform* panel, int direction) {
    float x = static_cast<float>(direction);
    if (const platform::Canvas* canvas = panel ? panel->GetCanvas() : nullptr) {
        // Half of both widths brings the edges together: canvas 1600 and panel 1000 give 1300,
        // which beats a direction of 1080. Without a panel or canvas, the direction stands.
        x = std::max(x, (canvas->Size().x + panel->Size().x) / 2);
    }
    return x;
}

void BackKeyClicks(platform::Component& page, platform::Button* back) {
    auto* input = page.GetWorld().GetSystem<platform::Input>();
    if (!input || !input->BackPressed()) return;
    UIsManager* screens = UIsManager::Instance();
    // A page that is not the target screen leaves the press to others.
    if (!screens || screens->targetScreen.Get() != &page.Object()) return;
    input->CaptureBackKey(&page);
    input->ReleaseBackKey(&page);
    if (back) back->Click();
}

}  // namespace sliding_page
