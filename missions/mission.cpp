#include "missions/mission.h"

#include <algorithm>
#include <cctype>

#include "app/mission_data.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "missions/quest.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

}  // namespace

MissionData* Mission::FindRecord(UserProfile& profile, const std::string& missionId) {
    for (MissionData& record : profile.datas.missions) {
        if (SameIgnoringCase(record.id, missionId)) return &record;
    }
    return nullptr;
}

void Mission::OnFirstFrame() {
    if (!rewardButton) return;
    rewardButton->AddListener([this] {
        GetReward();
        if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
    });
}

void Mission::Show(bool reward, bool received, bool interactable, const std::string& look) {
    if (rewardQuest) rewardQuest->SetActive(reward);
    if (textRecieve) textRecieve->SetActive(received);
    if (rewardButton) rewardButton->SetInteractable(interactable);
    if (imgRow && !look.empty()) imgRow->sprite = look;
}

void Mission::NotComplete() {
    Show(true, false, false, sprNotComplete);
}

void Mission::ReadyToReceive() {
    Show(true, false, true, sprReadyToReceive);
}

void Mission::SetToReceived() {
    Show(false, true, false, sprReceived);
}

void Mission::GetReward() {
    UserProfile* profile = UserProfile::Instance();
    Quest* quest = Quest::Instance();
    if (!profile || !quest) {
        platform::Log::Warning("Mission " + id + ": no profile or quest screen, nothing is paid");
        return;
    }
    // The record this row was unlocked by, whatever its letter case, is the one marked; a
    // second tap, or a tap after a visit that already paid, finds it taken and pays nothing.
    MissionData* record = FindRecord(*profile, id);
    if (!record || record->received != 0) return;
    record->OnReceive();
    // The reward refreshes the top bar, which writes the record with the mission taken.
    quest->SendReward(type, reward);
    SetToReceived();
}
