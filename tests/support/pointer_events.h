#pragma once

#include <SDL.h>

#include "platform/input/input.h"

namespace testsupport {

/// Feeds `input` one left-button mouse event (down, motion or up) at a point of the window,
/// as the application would between a frame's BeginFrame and its run.
inline void MouseEvent(platform::Input& input, Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
    }
    input.HandleEvent(e);
}

/// Feeds `input` the back key (Escape) going down, or up.
inline void BackKeyEvent(platform::Input& input, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = SDLK_ESCAPE;
    input.HandleEvent(e);
}

}  // namespace testsupport
