#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The game service: achievements are recorded locally as missions, scores go to our server.
class Velo_GS : public platform::Component {
public:
    /// The live game service, or null.
    static Velo_GS* Instance();
    /// Same as Instance.
    static Velo_GS* GetInstance() { return Instance(); }

    /// Always signed in: no platform service is contacted.
    bool CheckAuth() const { return true; }
    /// Posts the best distance to the game server.
    void PostScore();
    /// Records the achievement as a mission and shows the banner.
    void CompleteAchievement(const std::string& id);

protected:
    void OnFirstFrame() override;
};
