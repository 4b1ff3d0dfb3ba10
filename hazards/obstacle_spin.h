#pragma once

#include "platform/scene/component.h"

/// A slow, purely visual turn of a falling obstacle: ice tumbles round, a meteorite rocks gently
/// so that its flame keeps trailing upward. It turns the whole obstacle, so the hit outline stays
/// on the art. Still while the run stands still.
class ObstacleSpin : public platform::Component {
public:
    /// How the obstacle turns.
    enum class Style { Tumble, Rock };

    /// Tumble turns round and round; Rock swings to and fro about upright.
    Style style = Style::Tumble;
    /// Tumble: degrees per second. Rock: the widest swing either side, in degrees.
    float degrees = 15;
    /// Rock: seconds of one swing there and back.
    float period = 3;

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    float m_Time = 0;
    float m_Direction = 1;
};
