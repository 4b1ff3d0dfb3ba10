#pragma once

#include "platform/scene/component.h"
#include "ui/language.h"

namespace platform {
class Button;
}
class ConvertLanguage;

/// "Leave the game?": yes quits through the normal quit path (the profile is saved), no closes.
class DialogQuitApp : public platform::Component {
public:
    platform::Button* btnOk = nullptr;
    platform::Button* btnCancel = nullptr;
    /// The message under the title, and its two texts: the progress is saved, or it could not
    /// be (a full disk, a store held by another program), so the player is never told wrongly.
    ConvertLanguage* message = nullptr;
    Language savedText;
    Language unsavedText;

    /// Quits the game.
    void CallQuit();

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
};
