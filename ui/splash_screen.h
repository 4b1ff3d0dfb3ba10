#pragma once

#include <array>
#include <string>

#include "platform/scene/component.h"

namespace platform {
class Image;
}

/// The first screen: stays `duration` seconds, then hands over to the main menu. Its emblem shows
/// the player's own penguin, the one of the menus and the run. The start-up scene shows a copy
/// of it from the very first frame; that copy goes once the screen manager shows its own.
class SplashScreen : public platform::Component {
public:
    /// Seconds the splash stays; set in the scene.
    float duration = 2.5f;
    /// The penguin of each gender (0 and 1), the sprites the menus and the run show.
    std::array<std::string, 2> penguins{"penguin_0", "penguin_1"};

    SplashScreen();
    /// Waits `duration`, then leaves for the main menu (only the screen manager's splash does).
    platform::Task Wait3Seconds();
    /// Starts the wait once more (for a scene animation).
    void AnimationIcon() { StartTask(Wait3Seconds()); }
    /// Hides the splash at once.
    void StopAnimation();
    /// The penguin on the emblem; null until the splash is first shown.
    const platform::Image* Penguin() const { return m_Penguin; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;

private:
    bool IsScreenManagers() const;
    void ShowPlayersPenguin();
    void RemoveStandIns();

    platform::Image* m_Penguin = nullptr;
};
