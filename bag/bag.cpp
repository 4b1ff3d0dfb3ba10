#include "bag/bag.h"

#include <algorithm>

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "ui/sliding_page.h"
#include "ui/uis_manager.h"

Bag* Bag::Instance() {
    return platform::Instance<Bag>(CurrentWorld());
}

Bag::Bag() {
    HandleMessage("PlayAnimation", [this] { PlayAnimation(); });
    HandleMessage("StopAnimation", [this] { StopAnimation(); });
}

UIsManager* Bag::Screens() {
    // The manager's messages come before the bag's first frame.
    if (!mUIs) mUIs = UIsManager::Instance();
    return mUIs.Get();
}

void Bag::OnFirstFrame() {
    Screens();
    if (backButton) {
        backButton->AddListener([this] {
            UIsManager* manager = Screens();
            if (manager) {
                manager->ChangeStatusButton(backButton, false);
                manager->Back();
            }
            if (SoundManager* sound = SoundManager::Instance()) sound->SoundButtonBack();
        });
    }
    if (btnRemoveItem) btnRemoveItem->AddListener([this] { RemoveItem(); });
}

float Bag::HiddenX() const {
    return sliding_page::HiddenX(rectTran, direction);
}

void Bag::OnEnable() {
    // The slide in starts just out of sight, however wide the screen is now.
    if (rectTran) rectTran->anchoredPosition = {HiddenX(), 0};
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    userInfo.UpdateGend(profile->datas.gender);
    userInfo.UpdateUsername(profile->datas.user_Name);
}

void Bag::OnDisable() {
    if (backButton) backButton->SetInteractable(true);
}

// The back key leaves the page as its back button does.
void Bag::OnUpdate() {
    sliding_page::BackKeyClicks(*this, backButton);
}

void Bag::PlayAnimation() {
    UIsManager* screens = Screens();
    if (!screens || !rectTran) return;
    // Reopened while sliding out: the slide-out's end would hide the bag the player is looking at.
    if (platform::Tween* leaving = screens->tweenStopBag.Get()) leaving->Kill();
    if (backButton) backButton->SetInteractable(true);
    screens->PlayAnimationBag(*rectTran);
}

void Bag::StopAnimation() {
    UIsManager* screens = Screens();
    if (!screens || !rectTran) return;
    platform::Ref<platform::GameObject> self(&Object());
    screens->StopAnimationBag(*rectTran, HiddenX(), [self] {
        if (platform::GameObject* screen = self.Get()) screen->SetActive(false);
    });
}

void Bag::RemoveItem() {
    userInfo.ResetPhuKien();
}
