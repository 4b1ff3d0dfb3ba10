#pragma once

#include "platform/scene/component.h"

namespace platform {
class Button;
class GameObject;
}  // namespace platform

/// Tells the player that the wallet cannot pay; OK closes it.
class DialogWarningBuy : public platform::Component {
public:
    /// The OK button.
    platform::Button* btnWarningBuy = nullptr;
    /// The dialogue's panel.
    platform::GameObject* child = nullptr;

protected:
    void OnCreate() override;

private:
    void PressOk();
};
