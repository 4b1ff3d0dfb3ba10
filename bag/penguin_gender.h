#pragma once

#include "platform/scene/component.h"

namespace platform {
class Button;
class GameObject;
class Image;
}  // namespace platform

/// One of the bag's two penguin choosers: tapping it selects its penguin.
class PenguinGender : public platform::Component {
public:
    /// The penguin it selects, 0 or 1.
    int gender = 0;
    /// Its button.
    platform::Button* btnChange = nullptr;
    /// The mark of the chosen penguin: red when chosen, white when not.
    platform::Image* checking = nullptr;
    /// The picture of its penguin, shown only while chosen.
    platform::GameObject* avatar = nullptr;

    /// Shows the chooser as chosen or not.
    void SetActive(bool active);

protected:
    void OnFirstFrame() override;
};
