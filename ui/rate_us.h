#pragma once

#include "platform/scene/component.h"

/// Opens the game's page in the device's store.
class RateUs : public platform::Component {
public:
    void GoStore();
};
