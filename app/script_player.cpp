#include "app/script_player.h"

#include <algorithm>
#include <string>

#include "platform/log/log.h"
#include "platform/time/game_time.h"

namespace {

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
    while (!m_NextFrame.empty()) {
        sink(m_NextFrame.front());
        m_NextFrame.pop_front();
    }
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
            e.key.keysym.sym = ev.key == "back" ? SDLK_AC_BACK : SDL_GetKeyFromName(ev.key.c_str());
            if (e.key.keysym.sym == SDLK_UNKNOWN) {
                platform::Log::Warning("Script: unknown key '" + ev.key + "'");
                break;
            }
            sink(e);
            e.type = SDL_KEYUP;
            e.key.state = SDL_RELEASED;
            m_NextFrame.push_back(e);
            break;
        }
        case Kind::Text: {
            // SDL carries at most 31 bytes a text event; split between UTF-8 sequences.
            size_t start = 0;
            while (start < ev.text.size()) {
                size_t end = std::min(ev.text.size(), start + 31);
                while (end < ev.text.size() && end > start &&
                       (static_cast<unsigned char>(ev.text[end]) & 0xC0) == 0x80) {
                    --end;
                }
                SDL_Event e{};
                e.type = SDL_TEXTINPUT;
                ev.text.copy(e.text.text, end - start, start);
                sink(e);
                start = end;
            }
            break;
        }
    }
}
