#pragma once

#include <cstdint>

namespace platform {

/// Game time of the frame loop: advanced by the world once per frame.
class GameTime {
public:
    /// Length of one physics step in seconds of game time.
    static constexpr double FixedDeltaTime = 0.02;
    /// Slack for comparing accumulated times, so that 30 steps of 1/60 s reach 0.5 s.
    static constexpr double Epsilon = 1e-6;

    /// Seconds since the first frame (0 during the first frame).
    double Time() const { return m_Time; }
    /// Seconds that this frame advanced the time by.
    double DeltaTime() const { return m_DeltaTime; }
    /// Number of the current frame, 0 for the first.
    uint64_t FrameCount() const { return m_Frame; }

    /// Frames begun so far: 0 before the first frame, 1 during it. Tasks wait on it.
    uint64_t FramesBegun() const { return m_Begun ? m_Frame + 1 : 0; }

    /// Starts a new frame of `dt` seconds; called by the world only.
    void BeginFrame(double dt) {
        if (m_Begun) {
            m_Time += dt;
            ++m_Frame;
        }
        m_Begun = true;
        m_DeltaTime = dt;
    }

private:
    double m_Time = 0;
    double m_DeltaTime = 0;
    uint64_t m_Frame = 0;
    bool m_Begun = false;
};

}  // namespace platform
