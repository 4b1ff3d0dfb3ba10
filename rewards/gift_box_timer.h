#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The gift box on the main menu. Its countdown comes with the timed rewards.
class GiftBoxTimer : public platform::Component {
public:
    /// The live gift box, or null.
    static GiftBoxTimer* Instance();
    /// Makes the gift box tappable or not, with the other menu buttons.
    void UpdateStatus(bool status) { m_Status = status; }

private:
    bool m_Status = true;
};
