/*
 * Turns SDL events into the pointer, text and key state that game code polls during a frame.
 * BeginFrame must run before the frame's events: it clears what belongs to a single frame and ages
 * the touches, then HandleEvent fills in the new state. Left-button mouse events and finger events
 * go through the same Press, MoveTo and Release, so both end up in m_Touches. The back key is
 * tracked apart, with a list of holders that hides it from the game.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
constexpr int64_t kMouseFinger = -1;
}

void Input::SetOutputSize(int width, int height) {
    m_Width = width;
    m_Height = height;
}

void Input::CaptureBackKey(const void* holder) {
    // A holder is an identity to compare, not an object to use; capturing twice adds one entry, so
    // one ReleaseBackKey undoes it.
    if (std::find(m_BackHolders.begin(), m_BackHolders.end(), holder) == m_BackHolders.end()) {
        m_BackHolders.push_back(holder);
    }
    if (m_BackHeld || m_Back) m_BackSwallowed = true;
}

void Input::ReleaseBackKey(const void* holder) {
    std::erase(m_BackHolders, holder);
}

void Input::BeginFrame() {
    // Release just marks a touch Ended; erasing it here, at the next frame, gives game code time
    // to read that phase.
    std::erase_if(m_Touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : m_Touches) t.phase = TouchPhase::Stationary;
    m_MouseDown = false;
    m_MouseUp = false;
    m_Back = false;
    m_Wheel = {};
    m_Text.clear();
    m_Backspaces = 0;
    m_Return = false;
}

// The pointer leads into m_Touches, so it may go stale as soon as a touch is added or erased.
Touch* Input::Find(int64_t id) {
    auto it = std::find_if(m_Touches.begin(), m_Touches.end(),
                           [id](const Touch& t) { return t.fingerId == id; });
    return it == m_Touches.end() ? nullptr : &*it;
}

void Input::Press(int64_t id, Vector2 at) {
    if (Touch* t = Find(id)) {
        t->position = at;
        t->phase = TouchPhase::Began;
        return;
    }
    m_Touches.push_back({id, at, TouchPhase::Began});
}

void Input::MoveTo(int64_t id, Vector2 at) {
    Touch* t = Find(id);
    // Without a pressed button the mouse has no touch, so hovering updates m_Mouse alone.
    if (!t || t->position == at) return;
    t->position = at;
    // A touch that begins and moves within one frame still reads Began, at its newest position;
    // otherwise the press would go unseen.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::Release(int64_t id, Vector2 at, TouchPhase phase) {
    if (Touch* t = Find(id)) {
        t->position = at;
        t->phase = phase;
    }
}

void Input::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            m_Mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            m_MouseHeld = true;
            m_MouseDown = true;
            Press(kMouseFinger, m_Mouse);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            m_Mouse = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            MoveTo(kMouseFinger, m_Mouse);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            m_Mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            m_MouseHeld = false;
            m_MouseUp = true;
            Release(kMouseFinger, m_Mouse, TouchPhase::Ended);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window: 0.5, 0.25 on a 540 by 960
            // output becomes pixel 270, 240.
            const Vector2 at{e.tfinger.x * static_cast<float>(m_Width),
                             e.tfinger.y * static_cast<float>(m_Height)};
            const auto id = static_cast<int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) Press(id, at);
            if (e.type == SDL_FINGERMOTION) MoveTo(id, at);
            if (e.type == SDL_FINGERUP) Release(id, at, TouchPhase::Ended);
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                // Key repeat leaves m_Back alone, so holding the key counts as one press while
                // m_BackHeld stays true.
                if (!e.key.repeat) m_Back = true;
                m_BackHeld = true;
                if (BackKeyCaptured()) m_BackSwallowed = true;
            }
            // Holding Backspace keeps deleting, as in any text box.
            if (e.key.keysym.sym == SDLK_BACKSPACE) ++m_Backspaces;
            if (!e.key.repeat &&
                (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
                m_Return = true;
            }
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                m_BackHeld = false;
                m_BackSwallowed = false;
            }
            break;
        case SDL_TEXTINPUT:
            // One frame may bring several text events, so they are joined; strnlen keeps the read
            // inside SDL's fixed array.
            m_Text.append(e.text.text, strnlen(e.text.text, sizeof(e.text.text)));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            // Flipped (natural) scrolling arrives with reversed signs, which the factor -1 undoes;
            // several events in a frame add up.
            m_Wheel = m_Wheel + Vector2{e.wheel.preciseX, e.wheel.preciseY} * flip;
            break;
        }
        default:
            break;
    }
}

}  // namespace platform
