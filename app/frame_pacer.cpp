/*
 * Measures frame steps with SDL's performance counter and waits out what is left of a frame's
 * share. When real time is measured, NextDt must come first in each frame, because HoldFrameRate
 * counts its deadline from the reading stored there.
 */
#include "app/frame_pacer.h"

#include <SDL.h>

#include <algorithm>

FramePacer::FramePacer(const Def& def)
    : m_Def(def),
      m_FrameSeconds(def.frameRate > 0 ? 1.0 / def.frameRate : 0.0),
      m_Frequency(SDL_GetPerformanceFrequency()),
      m_Last(SDL_GetPerformanceCounter()) {}

double FramePacer::NextDt() {
    double dt = m_Def.fixedDt;
    if (dt <= 0) {
        const uint64_t now = SDL_GetPerformanceCounter();
        dt = m_First ? m_FrameSeconds : static_cast<double>(now - m_Last) / m_Frequency;
        dt = std::min(dt, kMaxFrameSeconds);
        m_Last = now;
    }
    m_First = false;
    return dt;
}

void FramePacer::HoldFrameRate() const {
    // Vsync may not hold the rate (the distance counts per frame), so we wait ourselves.
    if (!m_Def.hold || m_FrameSeconds <= 0) return;
    const uint64_t due = m_Last + static_cast<uint64_t>(m_FrameSeconds * m_Frequency);
    while (true) {
        const uint64_t t = SDL_GetPerformanceCounter();
        if (t >= due) break;
        const double left = static_cast<double>(due - t) / m_Frequency;
        // Sleeps a millisecond short, as SDL_Delay may overrun, and spins for the rest: with 10.5
        // ms left it asks for 9 ms.
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
    }
}
