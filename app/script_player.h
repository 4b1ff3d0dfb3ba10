#pragma once

#include <SDL.h>

#include <cstddef>
#include <deque>
#include <functional>

#include "platform/input/input_script.h"

/// Plays a timed input script as SDL events, so that scripted input takes the same path as a
/// real finger, mouse or keyboard.
class ScriptPlayer {
public:
    /// Takes each event; the application's own event handler.
    using Sink = std::function<void(const SDL_Event&)>;

    /// Plays `script` (its events sorted by time); an empty script plays nothing.
    explicit ScriptPlayer(platform::InputScript script = {});

    /// Once a frame, before it runs: hands `sink` the releases held over from the last frame,
    /// then every event due by `now` (seconds of game time of the frame about to run).
    void Feed(double now, const Sink& sink);

private:
    void Play(const platform::ScriptEvent& ev, const Sink& sink);

    platform::InputScript m_Script;
    size_t m_Next = 0;
    // A tap's release and a key's release come one frame after the press, as a finger's would.
    std::deque<SDL_Event> m_NextFrame;
};
