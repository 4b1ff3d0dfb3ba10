#pragma once

#include "platform/scene/component.h"
#include "platform/scene/vector3.h"
#include "platform/time/task.h"

namespace platform {
class Transform;
}

/// The base of obstacles and fish: the run speed captured at placement, and a timed move toward
/// endPos that designers may bind.
class MulticastDelegates : public platform::Component {
public:
    /// Run speed when the object was placed; sets the fall speed.
    float smoothing = 0;
    /// Target of Movement.
    platform::Vector3 endPos;
    /// Where the object was placed.
    platform::Vector3 startPos;

    /// The run speed.
    float GetSpeed() const;
    /// One physics step of the fall, at 5 / smoothing units per second while the run moves;
    /// `velocity` keeps the step's velocity.
    void Fall(platform::Transform& t, platform::Vector3& velocity) const;
    /// Starts Movement(smoothing x 200).
    void ChangePosition();
    /// Moves toward endPos while the run moves, finishing after `time` s of moving.
    platform::Task Movement(float time);
};
