#pragma once

#include <cstdint>

#include "platform/scene/component.h"

namespace platform {
class Button;
}

/// A button that records the moment of its press under "LastClick".
class TreasureRemaining : public platform::Component {
public:
    /// The key of the press's time in the store (local ticks, decimal).
    static constexpr const char* kLastClick = "LastClick";

    /// The button of this object.
    platform::Button* checkTime = nullptr;
    /// The time of the press, in local ticks.
    uint64_t lastClickOpen = 0;

    /// Records the press and makes the button not interactable.
    void checkClick();

protected:
    void OnFirstFrame() override;
};
