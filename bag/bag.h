#pragma once

#include "bag/user_info.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {
class Button;
class RectTransform;
}  // namespace platform
class UIsManager;

/// The bag screen "Bag": the player's name, the outfit preview, the penguin choice, the remove
/// button and the list of owned items. It slides in over the main menu and out again.
class Bag : public platform::Component {
public:
    /// The live bag, or null while its screen is hidden.
    static Bag* Instance();

    /// The name, the choosers and the preview.
    UserInfo userInfo;
    platform::Button* backButton = nullptr;
    platform::Button* btnRemoveItem = nullptr;
    /// The panel that slides.
    platform::RectTransform* rectTran = nullptr;
    /// Where the hidden panel rests, in reference units along x; further out on screens wider
    /// than that, so that it rests out of sight.
    int direction = 1100;
    /// The screen manager; looked up on the first frame when unset.
    platform::Ref<UIsManager> mUIs;

    /// Answers the screen manager's "PlayAnimation" and "StopAnimation".
    Bag();
    /// Slides the panel in.
    void PlayAnimation();
    /// Slides the panel out, then hides the screen.
    void StopAnimation();
    /// Takes off the head item and the scarf.
    void RemoveItem();

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    UIsManager* Screens();
    float HiddenX() const;
};
