#pragma once

#include <cstdint>

/// Gives each frame its step of game time and, in a window, holds the frame rate.
class FramePacer {
public:
    /// How the frames are paced.
    struct Def {
        /// Seconds of game time a frame; 0 measures real time.
        double fixedDt = 0;
        /// Frames a second to hold; 0 = uncapped.
        int frameRate = 60;
        /// Wait out the rest of each frame (a window; a headless run never waits).
        bool hold = false;
    };

    /// The longest step a frame takes: a stall (a dragged window, a breakpoint) is not played
    /// out as one huge step.
    static constexpr double kMaxFrameSeconds = 0.1;

    /// Starts the clock; construct just before the first frame.
    explicit FramePacer(const Def& def);

    /// The step of the frame about to run, in seconds: the fixed one, else the real time since
    /// the last measurement (at most kMaxFrameSeconds; one frame's time for the first frame).
    double NextDt();
    /// Waits until the frame begun by the last measurement is due to end; nothing unless holding.
    void HoldFrameRate() const;

private:
    Def m_Def;
    double m_FrameSeconds = 0;
    uint64_t m_Frequency = 1;
    uint64_t m_Last = 0;
    bool m_First = true;
};
