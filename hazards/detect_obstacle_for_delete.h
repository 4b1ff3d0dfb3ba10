#pragma once

#include "platform/scene/component.h"

/// Destroys obstacles that collide with its object (they do not go back to the pool).
class DetectObstacleForDelete : public platform::Component {
protected:
    void OnCollision(platform::GameObject& other) override;
};
