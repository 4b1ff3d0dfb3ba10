/*
 * Keeps a value and a handle size, both as shares from 0 to 1, and turns pointer positions into
 * values and values into handle anchors. Presses and drags read the pointer through AlongBar, work
 * out where the handle should start and pass the result to SetValue, which stores it, lays out the
 * handle and tells the listeners. A press must come before its drag, since it records the grab
 * offset that the drag subtracts.
 */
#include "platform/ui/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"

namespace platform {

bool Scrollbar::Vertical() const {
    return direction == ScrollbarDirection::BottomToTop ||
           direction == ScrollbarDirection::TopToBottom;
}

bool Scrollbar::Reversed() const {
    return direction == ScrollbarDirection::RightToLeft ||
           direction == ScrollbarDirection::TopToBottom;
}

void Scrollbar::SetValue(float value, bool notify) {
    // A NaN would pass through the clamp, so a value that isn't finite keeps the old one.
    const float kept = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : m_Value;
    const bool changed = kept != m_Value;
    m_Value = kept;
    PlaceHandle();
    if (changed && notify) onValueChanged.Invoke(m_Value);
}

void Scrollbar::SetSize(float size) {
    m_Size = std::isfinite(size) ? std::clamp(size, 0.0f, 1.0f) : m_Size;
    PlaceHandle();
}

float Scrollbar::AlongBar(Vector2 screenPoint, bool& ok) const {
    const auto* rect = Object().GetComponent<RectTransform>();
    const std::optional<Vector2> local = rect ? rect->ScreenToLocal(screenPoint) : std::nullopt;
    const UIRect area = rect ? rect->LocalRect() : UIRect{};
    const float length = Vertical() ? area.height : area.width;
    ok = local && length > 0;
    if (!ok) return 0;
    const float f = Vertical() ? (local->y - area.y) / length : (local->x - area.x) / length;
    // Mirrored so that 0 is the end where the value is 0, whichever way the bar grows.
    return Reversed() ? 1 - f : f;
}

void Scrollbar::OnPressed(const PointerEvent& event) {
    bool ok = false;
    const float f = AlongBar(event.position, ok);
    if (!ok) return;
    const float start = m_Value * (1 - m_Size);
    if (f >= start && f <= start + m_Size) {
        m_GrabOffset = f - start;
        return;
    }
    // A tap on the bar brings the handle's middle there.
    m_GrabOffset = m_Size / 2;
    // With size 0.2 a tap at 0.5 gives (0.5 - 0.1) / 0.8 = 0.5; a full-size handle has no room to
    // travel and would divide by zero.
    if (m_Size < 1) SetValue((f - m_GrabOffset) / (1 - m_Size));
}

void Scrollbar::OnBeginDrag(const PointerEvent&) {
    m_Dragging = IsInteractable();
}

void Scrollbar::OnDrag(const PointerEvent& event) {
    if (!m_Dragging || !IsInteractable() || m_Size >= 1) return;
    bool ok = false;
    const float f = AlongBar(event.position, ok);
    if (ok) SetValue((f - m_GrabOffset) / (1 - m_Size));
}

void Scrollbar::OnEndDrag(const PointerEvent&) {
    m_Dragging = false;
}

void Scrollbar::OnLateUpdate() {
    PlaceHandle();
}

void Scrollbar::PlaceHandle() {
    RectTransform* handle = handleRect.Get();
    if (!handle) return;
    // Value 0.25 with size 0.2 starts at 0.2, or at 0.6 when reversed.
    const float start = (Reversed() ? 1 - m_Value : m_Value) * (1 - m_Size);
    handle->anchoredPosition = {};
    handle->sizeDelta = {};
    if (Vertical()) {
        handle->anchorMin = {0, start};
        handle->anchorMax = {1, start + m_Size};
    } else {
        handle->anchorMin = {start, 0};
        handle->anchorMax = {start + m_Size, 1};
    }
}

}  // namespace platform
