#pragma once

#include <cstdint>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/vector3.h"

namespace platform {

/// One pointer (a finger, or the mouse standing for one) as the UI input hands it on.
struct PointerEvent {
    /// The finger's id; the mouse is -1.
    int64_t pointerId = -1;
    /// Where the pointer is now, in screen pixels (origin top left).
    Vector2 position;
    /// Where it went down, in screen pixels.
    Vector2 pressPosition;
    /// Movement since the pointer's previous event, in screen pixels.
    Vector2 delta;
    /// Wheel movement of this frame (scroll events only); y > 0 is away from the player.
    Vector2 scrollDelta;
};

/// A component that takes pointer input from the UI input. Taps land on the topmost graphic
/// under the pointer and go up from its object to the first handler that takes them: presses and
/// clicks to one that TakesPress, drags to one that TakesDrag, the wheel to one that TakesScroll.
/// Every hook is optional.
class PointerHandler : public Component {
public:
    /// True when presses, releases and clicks stop at this handler.
    virtual bool TakesPress() const { return false; }
    /// True when drags stop at this handler.
    virtual bool TakesDrag() const { return false; }
    /// True when the mouse wheel stops at this handler.
    virtual bool TakesScroll() const { return false; }
    /// True when a press selects this handler, so that it keeps the keyboard until another press.
    virtual bool TakesFocus() const { return false; }

protected:
    friend class UIInput;

    /// The pointer went down on it.
    virtual void OnPointerDown(const PointerEvent& event) { (void)event; }
    /// The pointer that went down on it came up (wherever it is, or it was taken by a drag).
    virtual void OnPointerUp(const PointerEvent& event) { (void)event; }
    /// The pointer went down and came up on it without a drag in between.
    virtual void OnPointerClick(const PointerEvent& event) { (void)event; }
    /// The pointer started to drag on it.
    virtual void OnBeginDrag(const PointerEvent& event) { (void)event; }
    /// The dragging pointer moved.
    virtual void OnDrag(const PointerEvent& event) { (void)event; }
    /// The dragging pointer came up.
    virtual void OnEndDrag(const PointerEvent& event) { (void)event; }
    /// The mouse wheel turned over it.
    virtual void OnScroll(const PointerEvent& event) { (void)event; }
    /// A press selected it.
    virtual void OnSelect() {}
    /// Another press (or its going away) ended the selection.
    virtual void OnDeselect() {}
    /// Text was typed while selected (UTF-8, possibly several characters).
    virtual void OnTextInput(std::string_view text) { (void)text; }
    /// Backspace was pressed while selected.
    virtual void OnBackspace() {}
    /// Return was pressed while selected; the selection ends right after.
    virtual void OnSubmit() {}
};

}  // namespace platform
