#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {
class Button;
}

/// The treasure chest on the main menu. Its countdown comes with the timed rewards.
class ChestTimer : public platform::Component {
public:
    /// The live chest, or null.
    static ChestTimer* Instance();
    /// The chest's button; set in the scene.
    platform::Button* chestButton = nullptr;
};
