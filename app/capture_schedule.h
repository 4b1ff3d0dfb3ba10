#pragma once

#include <cstddef>
#include <vector>

#include "app/launch_options.h"

namespace platform {
class RenderSystem;
class RenderTarget;
class World;
}  // namespace platform

/// The screenshots and UI dumps a run was asked for, each written once its moment has come.
class CaptureSchedule {
public:
    /// Takes the requests in any order.
    CaptureSchedule(std::vector<TimedPath> screenshots, std::vector<TimedPath> dumps);

    /// After a frame that ended at `now` (seconds of game time): draws that frame once if a due
    /// screenshot needs it, saves the due screenshots and writes the due dumps at the target's
    /// size, else at `width` x `height`. Missing parent folders are made. A screenshot without a
    /// target, or a file that cannot be written, logs one line and counts in Failures().
    void TakeDue(double now, const platform::World& world, platform::RenderSystem* render,
                 const platform::RenderTarget* target, int width, int height);
    /// How many screenshots and dumps could not be written so far.
    int Failures() const { return m_Failures; }

private:
    std::vector<TimedPath> m_Shots;
    std::vector<TimedPath> m_Dumps;
    size_t m_NextShot = 0;
    size_t m_NextDump = 0;
    int m_Failures = 0;
};
