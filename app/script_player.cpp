/*
 * Turns a timed input script into SDL events and hands them to the application's own handler. Feed
 * walks the script through m_Next, which only moves forward, so the events must be sorted by time.
 * Play translates one script event; a press goes to the sink at once, while the release of a tap
 * or key is parked in m_NextFrame. The next Feed empties that queue before it plays anything new,
 * so press and release fall in different frames.
 */
#include "app/script_player.h"

#include <algorithm>
#include <string>

#include "platform/log/log.h"
#include "platform/time/game_time.h"

namespace {

// Zeroing the event first leaves the fields not set below at 0. Coordinates are cut to whole
// pixels, so 10.9 becomes 10.
SDL_Event MouseEvent(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
    }
    return e;
}

// The pointer moves to the event's point first, as a real finger or mouse would.
void PointerAt(const platform::ScriptEvent& ev, Uint32 button, const ScriptPlayer::Sink& sink) {
    sink(MouseEvent(SDL_MOUSEMOTION, ev.x, ev.y));
    sink(MouseEvent(button, ev.x, ev.y));
}

}  // namespace

ScriptPlayer::ScriptPlayer(platform::InputScript script) : m_Script(std::move(script)) {}

void ScriptPlayer::Feed(double now, const Sink& sink) {
    // This must run before the loop below: a release that Play queues in this call then waits for
    // the next Feed instead of going out in the frame of its press.
    while (!m_NextFrame.empty()) {
        sink(m_NextFrame.front());
        m_NextFrame.pop_front();
    }
    // Several events can fall due in one slow frame and are played in script order. Epsilon lets
    // an event at 0.5 s play in the frame at 0.5 s even when rounding left the clock just short of
    // it.
    while (m_Next < m_Script.events.size() &&
           m_Script.events[m_Next].time <= now + platform::GameTime::Epsilon) {
        Play(m_Script.events[m_Next++], sink);
    }
}

void ScriptPlayer::Play(const platform::ScriptEvent& ev, const Sink& sink) {
    using Kind = platform::ScriptEvent::Kind;
    switch (ev.kind) {
        case Kind::Tap:
            PointerAt(ev, SDL_MOUSEBUTTONDOWN, sink);
            m_NextFrame.push_back(MouseEvent(SDL_MOUSEBUTTONUP, ev.x, ev.y));
            break;
        case Kind::Down:
            PointerAt(ev, SDL_MOUSEBUTTONDOWN, sink);
            break;
        case Kind::Move:
            sink(MouseEvent(SDL_MOUSEMOTION, ev.x, ev.y));
            break;
        case Kind::Up:
            PointerAt(ev, SDL_MOUSEBUTTONUP, sink);
            break;
        case Kind::Key: {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.state = SDL_PRESSED;
            // SDL_GetKeyFromName gives SDLK_UNKNOWN for a name it does not know; such an event is
            // logged and skipped, with neither press nor release.
            e.key.keysym.sym = ev.key == "back" ? SDLK_AC_BACK : SDL_GetKeyFromName(ev.key.c_str());
            if (e.key.keysym.sym == SDLK_UNKNOWN) {
                platform::Log::Warning("Script: unknown key '" + ev.key + "'");
                break;
            }
            sink(e);
            // The same event is reused, so the release carries the same key as its press.
            e.type = SDL_KEYUP;
            e.key.state = SDL_RELEASED;
            m_NextFrame.push_back(e);
            break;
        }
        case Kind::Text: {
            size_t dropped = 0;
            const std::string text = platform::WholeUtf8(ev.text, &dropped);
            if (dropped > 0) {
                platform::Log::Warning("Script: dropped " + std::to_string(dropped) +
                                       " bytes that are not UTF-8 from the text at " +
                                       std::to_string(ev.time) + " s");
            }
            // SDL carries at most 31 bytes a text event; split between whole characters.
            constexpr size_t kMaxChunk = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
            size_t start = 0;
            while (start < text.size()) {
                size_t end = std::min(text.size(), start + kMaxChunk);
                // A byte of the form 10xxxxxx continues a character, so the cut moves back to that
                // character's first byte. With 30 ASCII letters before a 3-byte character, end
                // starts at 31, inside the character, and steps back to 30; the character opens
                // the next chunk.
                while (end < text.size() && end > start &&
                       (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                    --end;
                }
                if (end == start) end = start + 1;  // never an empty chunk, never a standstill
                // copy() adds no terminator; the zeroed event supplies it, since a chunk fills at
                // most 31 of the 32 bytes.
                SDL_Event e{};
                e.type = SDL_TEXTINPUT;
                text.copy(e.text.text, end - start, start);
                sink(e);
                start = end;
            }
            break;
        }
    }
}
