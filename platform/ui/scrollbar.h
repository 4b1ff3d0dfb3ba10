#pragma once

#include "platform/scene/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace platform {

/// Which way a scrollbar's value grows.
enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A bar with a handle that slides along it: `Value` 0..1 is the handle's place, `Size` 0..1 its
/// share of the bar. The player drags the handle, or taps the bar to bring the handle there.
/// The handle is laid out by its anchors inside the bar's own rectangle.
class Scrollbar : public Selectable {
public:
    /// The handle, a child of the scrollbar; may be unset.
    Ref<RectTransform> handleRect;
    /// Which way the value grows.
    ScrollbarDirection direction = ScrollbarDirection::BottomToTop;
    /// Runs with the new value each time the player (or SetValue) changes it.
    UIEvent<float> onValueChanged;

    /// The handle's place, 0..1.
    float Value() const { return m_Value; }
    /// Moves the handle (clamped to 0..1); the listeners run when it changes and `notify` is set.
    void SetValue(float value, bool notify = true);
    /// The handle's share of the bar, 0..1.
    float Size() const { return m_Size; }
    /// Sets the handle's share of the bar (clamped to 0..1).
    void SetSize(float size);
    /// True while the player drags it.
    bool IsDragging() const { return m_Dragging; }

    bool TakesDrag() const override { return true; }

protected:
    void OnPressed(const PointerEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnLateUpdate() override;

private:
    bool Vertical() const;
    bool Reversed() const;
    float AlongBar(Vector2 screenPoint, bool& ok) const;
    void PlaceHandle();

    float m_Value = 0;
    float m_Size = 0.2f;
    float m_GrabOffset = 0;
    bool m_Dragging = false;
};

}  // namespace platform
