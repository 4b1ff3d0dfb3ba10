#pragma once

// A world with the pointer input and one canvas, driven frame by frame with SDL events as the
// application feeds them, for the UI tests.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_input.h"

namespace uitest {

using namespace platform;

/// The layout of one UI object.
struct Layout {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 position;
    Vector2 size{100, 100};
};

/// A centred box of `size` at `position` from the parent's centre.
inline Layout Box(Vector2 position, Vector2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size};
}

class UIWorld {
public:
    static constexpr double Dt = 1.0 / 60;

    explicit UIWorld(int width = 1080, int height = 1920) {
        input.SetOutputSize(width, height);
        canvasObject = &world.CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
        Frame();  // the canvas brings in the UI input on its first frame
        ui = world.GetSystem<UIInput>();
    }

    /// A UI object with a RectTransform under `parent` (the canvas when null).
    RectTransform& Make(const std::string& name, const Layout& layout,
                        GameObject* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent ? parent : canvasObject);
        auto& rect = o.AddComponent<RectTransform>();
        rect.anchorMin = layout.anchorMin;
        rect.anchorMax = layout.anchorMax;
        rect.pivot = layout.pivot;
        rect.anchoredPosition = layout.position;
        rect.sizeDelta = layout.size;
        return rect;
    }

    /// Runs one frame after feeding it `events`.
    template <class... Events>
    void Frame(const Events&... events) {
        input.BeginFrame();
        (input.HandleEvent(events), ...);
        world.RunFrame(Dt);
    }
    /// Runs `count` frames without input.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    static SDL_Event Mouse(Uint32 type, Vector2 at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(at.x);
            e.motion.y = static_cast<int>(at.y);
        } else {
            e.button.x = static_cast<int>(at.x);
            e.button.y = static_cast<int>(at.y);
            e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    static SDL_Event Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        return e;
    }
    static SDL_Event Text(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        text.copy(e.text.text, sizeof(e.text.text) - 1);
        return e;
    }
    static SDL_Event Wheel(float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<Sint32>(y);
        e.wheel.preciseY = y;
        return e;
    }

    void Down(Vector2 at) { Frame(Mouse(SDL_MOUSEMOTION, at), Mouse(SDL_MOUSEBUTTONDOWN, at)); }
    void Move(Vector2 at) { Frame(Mouse(SDL_MOUSEMOTION, at)); }
    void Up(Vector2 at) { Frame(Mouse(SDL_MOUSEMOTION, at), Mouse(SDL_MOUSEBUTTONUP, at)); }
    /// Down in one frame and up in the next, as a finger taps.
    void Tap(Vector2 at) {
        Down(at);
        Up(at);
    }
    /// Down at `from`, `steps` moves (one a frame) to `to`, up there.
    void Drag(Vector2 from, Vector2 to, int steps) {
        Down(from);
        for (int i = 1; i <= steps; ++i)
            Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        Up(to);
    }

    World world;
    Input& input = world.AddSystem(std::make_unique<Input>());
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    UIInput* ui = nullptr;
};

/// The middle of an object's rectangle on the screen.
inline Vector2 CenterOf(const RectTransform& rect) {
    return rect.ScreenRect().Center();
}

}  // namespace uitest
