/*
 * Posts the player's best distance to the game server and announces unlocked achievements.
 * PostScore starts GetRequest as a task, which needs a player record in UserProfile and a device
 * token; lacking either, it logs and ends without sending. The outcome of a post only reaches the
 * log, and nothing is retried here.
 */
#include "online/velo_gs.h"

#include <optional>
#include <utility>

#include "app/current_world.h"
#include "app/user_profile.h"
#include "online/velo_services.h"
#include "platform/log/log.h"
#include "platform/net/http.h"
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
    StartTask(GetRequest(Velo_Services::Address(GetWorld(), Velo_Services::updateScorePath)));
}

platform::Task Velo_GS::GetRequest(std::string uri) {
    // A best that is not posted now is posted by the next start's user information.
    const UserProfile* profile = UserProfile::Instance();
    // Comes before the use of front() below, which is undefined on an empty list.
    if (!profile || profile->servicesProfile.data.empty()) {
        platform::Log::Info("PostScore: no player record from the game server yet; not posted");
        co_return;
    }
    const std::string token = Velo_Services::DeviceToken(GetWorld());
    if (token.empty()) {
        platform::Log::Warning("PostScore: this device has no id; not posted");
        co_return;
    }
    // Built whole before the wait, so the profile is not read after it. The uri is moved in, which
    // is why the log line below takes the address from request.url.
    const platform::HttpRequest request = Velo_Services::Form(
        std::move(uri),
        {{"id_users", std::to_string(profile->servicesProfile.data.front().id_users)},
         {"score", std::to_string(profile->datas.highestPoint)},
         {"device_token", token}});
    const platform::HttpReply reply = co_await platform::Http::Of(GetWorld()).PostForm(request);
    if (reply.transportError) {
        platform::Log::Warning("PostScore: no reply from " + request.url + " (" + reply.error +
                               "); posted again at the next start");
        co_return;
    }
    // An empty result is neither taken nor refused; only an explicit false is logged as a refusal.
    const std::optional<bool> taken = Velo_Services::ReadSuccess("PostScore", reply);
    if (taken && !*taken) platform::Log::Warning("PostScore: the game server refused the score");
}

std::string Velo_GS::LeaderboardInfo::SaveToString() const {
    return "{\"id_users\":" + std::to_string(id_users) + ",\"score\":" + std::to_string(score) +
           "}";
}

// The first match wins when ids repeat. The result points into the list, so it holds only while
// the list lives and is not changed.
const Velo_GS::PlatformUser* Velo_GS::FindUser(const std::vector<PlatformUser>& list,
                                               const std::string& id) {
    for (const PlatformUser& user : list) {
        if (user.id == id) return &user;
    }
    return nullptr;
}

// The mission is recorded whether or not a banner is there; without one the id goes to the log
// instead.
void Velo_GS::CompleteAchievement(const std::string& id) {
    if (UserProfile* profile = UserProfile::Instance()) profile->AddNewMission(id, 0);
    if (DialogueNotification* banner = DialogueNotification::Instance()) {
        banner->ShowWarning();
    } else {
        platform::Log::Info("Achievement unlocked: " + id);
    }
}
