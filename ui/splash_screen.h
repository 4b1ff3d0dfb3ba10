#pragma once

#include "platform/scene/component.h"

/// The first screen: stays `duration` seconds, then hands over to the main menu.
class SplashScreen : public platform::Component {
public:
    /// Seconds the splash stays; set in the scene.
    float duration = 2.5f;

    SplashScreen();
    /// Waits `duration`, then leaves for the main menu.
    platform::Task Wait3Seconds();
    /// Starts the wait once more (for a scene animation).
    void AnimationIcon() { StartTask(Wait3Seconds()); }
    /// Hides the splash at once.
    void StopAnimation();

protected:
    void OnFirstFrame() override { StartTask(Wait3Seconds()); }
};
