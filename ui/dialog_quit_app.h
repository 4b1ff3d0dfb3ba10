#pragma once

#include "platform/scene/component.h"

namespace platform {
class Button;
}

/// "Leave the game?": yes quits through the normal quit path (the profile is saved), no closes.
class DialogQuitApp : public platform::Component {
public:
    platform::Button* btnOk = nullptr;
    platform::Button* btnCancel = nullptr;

    /// Quits the game.
    void CallQuit();

protected:
    void OnFirstFrame() override;
};
