#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

class Laser;

/// Decides when the run's one laser is emitted.
class LaserSystem : public platform::Component {
public:
    /// The live scheduler, or null.
    static LaserSystem* Instance();

    /// The laser it emits.
    Laser* laser = nullptr;
    /// Scale of the upper bound of the next interval.
    float setTime = 15;
    /// Seconds that must pass before the next emission.
    float interval = 15;
    /// Lower bound of the interval in test mode.
    float testTime = 5;
    /// Base of both bounds of the interval.
    float realRandomInterval = 0;
    /// Intervals between testTime and testTime + 1.
    bool isTestMode = false;
    /// Seconds since the last emission attempt.
    float countTime = 0;

    /// Wakes the laser and aims it, unless it is still active.
    void EmitChildLaser();
    /// Does nothing: the laser notices a pause by itself.
    void CancelLaser();
    /// Plays a frozen charge on.
    void ResumeLaser();

protected:
    void OnUpdate() override;
};
