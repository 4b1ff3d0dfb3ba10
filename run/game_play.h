#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The run's heads-up display, a screen of the screen manager. The counters come with the run;
/// for now it only leaves the run the way the menus expect.
class GamePlay : public platform::Component {
public:
    /// The live heads-up display, or null.
    static GamePlay* Instance();

    GamePlay();
    /// Back to the menus: the background returns behind a 3 s loading overlay.
    void StopAnimation();

private:
    static platform::Ref<GamePlay> m_Instance;
};
