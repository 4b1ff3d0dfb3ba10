#pragma once

#include "platform/scene/component.h"
#include "platform/scene/world.h"

/// Turns its object clockwise while shown, so a waiting screen never looks frozen.
class Spinner : public platform::Component {
public:
    /// Degrees a second, on game time.
    float degreesPerSecond = 240;

protected:
    void OnUpdate() override {
        auto& angles = GetTransform().localEulerAngles;
        angles.z -= degreesPerSecond * static_cast<float>(GetWorld().Time().DeltaTime());
        if (angles.z <= -360) angles.z += 360;
    }
};
