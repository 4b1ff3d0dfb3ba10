#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "app/launch_options.h"

namespace platform {
class RenderSystem;
class RenderTarget;
class World;
}  // namespace platform

/// The screenshots and UI dumps a run was asked for, each written once its moment has come.
/// A screenshot's pixels are taken in the frame; its PNG file is written on a thread of its own,
/// in the order taken, so that the frame loop does not wait for the encoding.
class CaptureSchedule {
public:
    /// Takes the requests in any order.
    CaptureSchedule(std::vector<TimedPath> screenshots, std::vector<TimedPath> dumps);
    /// Waits for the screenshots still being written.
    ~CaptureSchedule();
    CaptureSchedule(const CaptureSchedule&) = delete;
    CaptureSchedule& operator=(const CaptureSchedule&) = delete;

    /// After a frame that ended at `now` (seconds of game time): draws that frame once if a due
    /// screenshot needs it, takes the due screenshots and writes the due dumps at the target's
    /// size, else at `width` x `height`. Missing parent folders are made. A screenshot without a
    /// target, or a file that cannot be written, logs one line and counts in Failures().
    void TakeDue(double now, const platform::World& world, platform::RenderSystem* render,
                 const platform::RenderTarget* target, int width, int height);
    /// Waits until every screenshot taken so far is written.
    void Finish();
    /// How many screenshots and dumps could not be written so far (after Finish, all of them).
    int Failures() const;

private:
    class Writer;

    std::vector<TimedPath> m_Shots;
    std::vector<TimedPath> m_Dumps;
    size_t m_NextShot = 0;
    size_t m_NextDump = 0;
    int m_Failures = 0;
    std::unique_ptr<Writer> m_Writer;  // started with the first screenshot
};
