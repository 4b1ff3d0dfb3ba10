#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/scene/vector3.h"
#include "platform/scene/world_system.h"
#include "platform/ui/pointer_handler.h"

namespace platform {

class Canvas;
class Selectable;
class Graphic;
class Input;
class World;

/// Routes the pointer to the UI every frame: reads the fingers (the mouse is one of them), the
/// wheel and typed text from the world's Input, finds the topmost raycast target under each
/// pointer on every active canvas (highest sorting order first, then the last drawn) and hands
/// presses, releases, clicks, drags and the wheel to the first handler at or above it. Whatever
/// is topmost takes the tap, so a panel over a button keeps it from the button. Typed text and
/// Backspace and Return go to the selected handler (a focused input field).
/// The first Canvas adds one to its world when there is none; the world owns it.
class UIInput final : public WorldSystem {
public:
    /// Works on `world`, which owns this system.
    explicit UIInput(World& world) : m_World(world) {}

    /// Movement in reference units after which a press becomes a drag.
    float dragThreshold = 16;

    /// The topmost raycast target under a screen point (pixels) on any active canvas, or null.
    Graphic* Raycast(Vector2 screenPoint) const;
    /// True while pointer `pointerId` (a finger id; the mouse is -1) is down and went down on a
    /// raycast target; game input can leave such touches to the UI.
    bool IsPointerOnUI(int64_t pointerId) const;
    /// The handler that holds the keyboard (a focused input field), or null.
    PointerHandler* Selected() const { return m_Selected.Get(); }
    /// Selects `handler` (null to clear), deselecting the one before.
    void Select(PointerHandler* handler);

    void OnUpdate() override;

private:
    struct Pointer {
        int64_t id = 0;
        Vector2 position;
        Vector2 pressPosition;
        Ref<PointerHandler> press;
        Ref<PointerHandler> drag;
        bool dragging = false;
        bool clickable = false;
        bool overUI = false;
    };

    std::vector<Canvas*> CanvasesTopFirst() const;
    Pointer* Find(int64_t id);
    Pointer& Add(int64_t id);
    void Down(Pointer& p, Vector2 at);
    void Move(Pointer& p, Vector2 at);
    void Up(Pointer& p, Vector2 at, bool canceled);
    void Wheel(Vector2 at, Vector2 delta);
    void Keyboard(const Input& input);
    PointerEvent Event(const Pointer& p, Vector2 delta) const;
    float PixelsPerUnit(const PointerHandler& handler) const;

    World& m_World;
    std::vector<Pointer> m_Pointers;
    std::vector<Canvas*> m_Canvases;
    std::vector<Selectable*> m_Selectables;
    Ref<PointerHandler> m_Selected;
};

}  // namespace platform
