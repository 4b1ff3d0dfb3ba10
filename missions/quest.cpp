/*
 * Runs the quest screen: it matches the mission rows to the profile's records, pays rewards, and
 * slides in and out. Enabling the screen puts it out of sight and redraws the rows, and the
 * "PlayAnimation" message then slides it in through the screens manager. "StopAnimation" slides it
 * out and switches the screen off at the end.
 */
#include "missions/quest.h"

#include <algorithm>
#include <string>

#include "app/current_world.h"
#include "app/mission_data.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "missions/mission.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "ui/sliding_page.h"
#include "ui/uis_manager.h"

Quest* Quest::Instance() {
    return platform::Instance<Quest>(CurrentWorld());
}

Quest::Quest() {
    HandleMessage("PlayAnimation", [this] { PlayAnimation(); });
    HandleMessage("StopAnimation", [this] { StopAnimation(); });
}

// A lookup that finds nothing is not remembered, so the next call tries again. Callers must still
// check for null.
UIsManager* Quest::Screens() {
    // The manager's messages come before the screen's first frame.
    if (!mUIs) mUIs = UIsManager::Instance();
    return mUIs.Get();
}

void Quest::OnFirstFrame() {
    Screens();
    if (backBtton) {
        backBtton->AddListener([this] {
            if (UIsManager* manager = Screens()) {
                manager->ChangeStatusButton(backBtton, false);
                manager->Back();
            }
            if (SoundManager* sound = SoundManager::Instance()) sound->SoundButtonBack();
        });
    }
    if (txtTotalMission) txtTotalMission->SetText("/ " + std::to_string(listMissions.size()));
}

float Quest::HiddenX() const {
    return sliding_page::HiddenX(rectTran, direction);
}

void Quest::OnEnable() {
    // The slide in starts just out of sight, however wide the screen is now.
    if (rectTran) rectTran->anchoredPosition = {HiddenX(), 0};
    UpdateList();
}

void Quest::OnDisable() {
    if (backBtton) backBtton->SetInteractable(true);
}

// The back key leaves the page as its back button does.
void Quest::OnUpdate() {
    sliding_page::BackKeyClicks(*this, backBtton);
}

void Quest::UpdateList() {
    UserProfile* profile = UserProfile::Instance();
    for (Mission* row : listMissions) {
        if (!row) continue;
        // Each row starts locked and changes only if a record is found, so a missing profile
        // leaves the whole list locked.
        row->NotComplete();
        const MissionData* record = profile ? Mission::FindRecord(*profile, row->id) : nullptr;
        if (!record) continue;
        if (record->received == 0) row->ReadyToReceive();
        if (record->received == 1) row->SetToReceived();
    }
    UpdateMissionCounter();
}

void Quest::UpdateMissionCounter() {
    UserProfile* profile = UserProfile::Instance();
    if (!profile || !txMissionCounter) return;
    // Counts every record in the profile, whether its reward has been taken or still waits.
    txMissionCounter->SetText(std::to_string(profile->datas.missions.size()));
}

// Makes no check of its own, so each call pays again. Mission::GetReward marks the record as taken
// before it calls this.
void Quest::SendReward(ItemType receiveType, int reward) {
    if (UserProfile* profile = UserProfile::Instance()) profile->GetReward(receiveType, reward);
}

void Quest::PlayAnimation() {
    UIsManager* screens = Screens();
    if (!screens || !rectTran) return;
    // Reopened while sliding out: the slide-out's end would hide the screen being looked at.
    if (platform::Tween* leaving = screens->tweenStopQuest.Get()) leaving->Kill();
    // A slide-out cut short does not reach OnDisable, which otherwise turns the button back on.
    if (backBtton) backBtton->SetInteractable(true);
    screens->PlayAnimationQuest(*rectTran);
}

void Quest::StopAnimation() {
    UIsManager* screens = Screens();
    if (!screens || !rectTran) return;
    // The callback runs when the slide ends, and the screen may be destroyed by then. The Ref then
    // gives null, where a captured `this` would dangle.
    platform::Ref<platform::GameObject> self(&Object());
    screens->StopAnimationQuest(*rectTran, HiddenX(), [self] {
        if (platform::GameObject* screen = self.Get()) screen->SetActive(false);
    });
}
