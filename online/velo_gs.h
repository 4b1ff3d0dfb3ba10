#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/task.h"

/// The game service: achievements are recorded locally as missions with the on-screen banner,
/// scores go to our own server. No platform service is contacted: sign-in counts as done, and
/// the operations that would talk to one do nothing.
class Velo_GS : public platform::Component {
public:
    /// A player of a platform service; only its id is ever read.
    struct PlatformUser {
        std::string id;
    };
    /// A score entry: a player's server id and best distance.
    struct LeaderboardInfo {
        int32_t id_users = 0;
        int32_t score = 0;
        LeaderboardInfo() = default;
        LeaderboardInfo(int32_t id, int32_t best) : id_users(id), score(best) {}
        /// {"id_users": …, "score": …}
        std::string SaveToString() const;
    };

    /// The live game service, or null.
    static Velo_GS* Instance();
    /// Same as Instance.
    static Velo_GS* GetInstance() { return Instance(); }

    /// Load flags of a platform leaderboard and achievement list; nothing sets them.
    bool leaderboardLoaded = false;
    bool achievementLoaded = false;
    /// Platform scores and users; nothing fills them.
    std::vector<LeaderboardInfo> scores;
    std::vector<PlatformUser> users;

    void GSDefine() {}
    void RequestLogin() {}
    void RequestSavedGames() {}
    /// Always signed in: no platform service is contacted.
    bool CheckAuth() const { return true; }
    void RequestLogout() {}
    /// Posts the best distance to the game server; nothing is sent before the server's player
    /// record has come in. Called by the profile right after a new best is stored.
    void PostScore();
    /// The score post to `uri`: the player's server id, the best distance and the device
    /// token; a failure is logged, not retried.
    platform::Task GetRequest(std::string uri);
    void ShowLeaderboardManual() {}
    void LoadUsers(const std::vector<LeaderboardInfo>& platformScores) { (void)platformScores; }
    /// The first of `list` whose id is `id`, or null.
    static const PlatformUser* FindUser(const std::vector<PlatformUser>& list,
                                        const std::string& id);
    /// Records the achievement as a mission and shows the banner.
    void CompleteAchievement(const std::string& id);
    void IncreaseAchievement(const std::string& id, int steps) {
        (void)id;
        (void)steps;
    }
    void ShowAchievement() {}
    void LoadAchievement() {}

protected:
    void OnFirstFrame() override;
};
