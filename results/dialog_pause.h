#pragma once

#include "platform/scene/component.h"

namespace platform {
class Button;
class GameObject;
}  // namespace platform

/// The pause dialogue of a run: resume, restart or exit to the main menu.
class DialogPause : public platform::Component {
public:
    platform::Button* btnExit = nullptr;
    platform::Button* btnResume = nullptr;
    platform::Button* btnRestart = nullptr;
    /// The dialogue's panel.
    platform::GameObject* child = nullptr;

    /// Switches all three buttons on or off.
    void EnableAllButton(bool isEnable);
    /// Closes the panel and lets the run go on.
    void ResumeGame();
    /// Closes the dialogue by name, which leads back to the main menu.
    void ExitGame();
    /// Starts the run again in a fresh run scene.
    void RestartGame();

protected:
    void OnFirstFrame() override;
    void OnDisable() override { EnableAllButton(true); }
};
