#pragma once

#include "platform/scene/component.h"

namespace platform {
class LineRenderer;
}  // namespace platform

class Laser;

/// What the player sees of the laser, drawn from its state without changing it: a warning that
/// brightens, widens and pulses faster as the charge nears the shot, then the beam of the shot,
/// flaring up, blazing while it is deadly and dying away. Both are smooth at any angle.
class LaserGlow : public platform::Component {
public:
    /// The laser it shows; on the same object.
    Laser* laser = nullptr;
    /// The warning line of the charge.
    platform::LineRenderer* warning = nullptr;
    /// The beam of the shot.
    platform::LineRenderer* beam = nullptr;

    /// Seconds the beam takes to die away once it is harmless again.
    static constexpr double FadeSeconds = 0.3;

protected:
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    void ShowWarning(float charge, float dt);
    void ShowBeam(double now);

    double m_PulsePhase = 0;
    double m_ShotAt = -1;
    double m_HarmlessAt = -1;
    bool m_WasDeadly = false;
};
