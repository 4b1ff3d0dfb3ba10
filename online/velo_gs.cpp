#include "online/velo_gs.h"

#include "app/current_world.h"
#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "ui/dialogue_notification.h"

Velo_GS* Velo_GS::Instance() {
    return platform::Instance<Velo_GS>(CurrentWorld());
}

void Velo_GS::OnFirstFrame() {
    platform::KeepSingleInstance(*this);
}

void Velo_GS::PostScore() {
    platform::Log::Info("PostScore: the leaderboard server is not connected in this build");
}

std::string Velo_GS::LeaderboardInfo::SaveToString() const {
    return "{\"id_users\":" + std::to_string(id_users) + ",\"score\":" + std::to_string(score) +
           "}";
}

const Velo_GS::PlatformUser* Velo_GS::FindUser(const std::vector<PlatformUser>& list,
                                               const std::string& id) {
    for (const PlatformUser& user : list) {
        if (user.id == id) return &user;
    }
    return nullptr;
}

void Velo_GS::CompleteAchievement(const std::string& id) {
    if (UserProfile* profile = UserProfile::Instance()) profile->AddNewMission(id, 0);
    if (DialogueNotification* banner = DialogueNotification::Instance()) {
        banner->ShowWarning();
    } else {
        platform::Log::Info("Achievement unlocked: " + id);
    }
}
