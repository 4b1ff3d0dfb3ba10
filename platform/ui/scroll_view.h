#pragma once

#include "platform/scene/ref.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/ui_event.h"

namespace platform {

/// A window onto a larger content: its own rectangle is the view (it clips what lies outside);
/// `content`, a direct child, moves inside it when the player drags, flings or turns the mouse
/// wheel. The content never leaves a gap at an edge: it stops there (a content smaller than the
/// view sits at its top left). A fling slows down on game time.
class ScrollView : public PointerHandler {
public:
    /// The moving content, a direct child of this object; may be unset.
    Ref<RectTransform> content;
    /// Moves along x.
    bool horizontal = false;
    /// Moves along y.
    bool vertical = true;
    /// Keeps moving after a drag is let go.
    bool inertia = true;
    /// Share of the fling speed left after one second (0..1).
    float decelerationRate = 0.135f;
    /// Reference units moved by one notch of the mouse wheel.
    float scrollSensitivity = 60;
    /// Clips the content to the view's rectangle.
    bool clip = true;
    /// Shows and sets the horizontal position; may be unset.
    Ref<Scrollbar> horizontalScrollbar;
    /// Shows and sets the vertical position; may be unset.
    Ref<Scrollbar> verticalScrollbar;
    /// Runs with the normalized position whenever the content moves.
    UIEvent<Vector2> onValueChanged;

    /// Position of the content, 0..1 on each axis: x 0 = left edge shown, y 1 = top edge shown.
    Vector2 NormalizedPosition() const;
    /// Moves the content to a normalized position (clamped to 0..1) and stops any fling.
    void SetNormalizedPosition(Vector2 position);
    /// Current fling speed in reference units per second.
    Vector2 Velocity() const { return m_Velocity; }
    /// Stops a fling.
    void StopMovement() { m_Velocity = {}; }
    /// True while the player drags the content.
    bool IsDragging() const { return m_Dragging; }

    bool TakesDrag() const override { return true; }
    bool TakesScroll() const override { return true; }

protected:
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnScroll(const PointerEvent& event) override;
    void OnLateUpdate() override;

private:
    struct Bounds;
    Bounds Measure() const;
    void MoveContentTo(Vector2 anchoredPosition);
    void SyncScrollbars();

    Vector2 m_PointerStart;
    Vector2 m_ContentStart;
    Vector2 m_Previous;
    Vector2 m_Velocity;
    Vector2 m_LastNormalized{-1, -1};
    float m_HorizontalBarValue = -1;
    float m_VerticalBarValue = -1;
    bool m_Dragging = false;
};

}  // namespace platform
