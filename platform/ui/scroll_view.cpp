#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

// The view's rectangle and where the content's would be at anchored position 0, both in the
// view's local space. The anchored position moves the content one for one, so the edges follow
// from these without rounding.
struct ScrollView::Bounds {
    bool ok = false;
    UIRect view;
    UIRect base;

    // The content's lowest and highest anchored positions that leave no gap at an edge; a
    // content smaller than the view has one place, at the top left.
    Vector2 Lowest() const {
        return {base.width <= view.width ? view.x - base.x
                                         : view.x + view.width - (base.x + base.width),
                view.y + view.height - (base.y + base.height)};
    }
    Vector2 Highest() const {
        return {view.x - base.x, base.height <= view.height
                                     ? view.y + view.height - (base.y + base.height)
                                     : view.y - base.y};
    }
};

ScrollView::Bounds ScrollView::Measure() const {
    const auto* own = Object().GetComponent<RectTransform>();
    RectTransform* moving = content.Get();
    if (!own || !moving) return {};
    const Vector2 kept = moving->anchoredPosition;
    moving->anchoredPosition = {};
    Bounds b{true, own->LocalRect(), {}};
    if (moving->GetTransform().Parent() == &GetTransform()) {
        b.base = moving->RectInParent();
    } else {
        // Deeper down: through the screen, a little less exact.
        const std::array<Vector2, 4> corners = moving->ScreenCorners(moving->LocalRect());
        const std::optional<Vector2> lo = own->ScreenToLocal(corners[0]);
        const std::optional<Vector2> hi = own->ScreenToLocal(corners[2]);
        b.ok = lo && hi;
        if (b.ok) {
            b.base = {std::min(lo->x, hi->x), std::min(lo->y, hi->y), std::fabs(hi->x - lo->x),
                      std::fabs(hi->y - lo->y)};
        }
    }
    moving->anchoredPosition = kept;
    return b;
}

Vector2 ScrollView::NormalizedPosition() const {
    const Bounds b = Measure();
    const RectTransform* moving = content.Get();
    if (!b.ok || !moving) return {0, 1};
    const Vector2 lo = b.Lowest(), hi = b.Highest();
    const Vector2 at = moving->anchoredPosition;
    // x 0 shows the left edge (the highest x); y 0 shows the bottom edge (the highest y).
    const float x = hi.x > lo.x ? (hi.x - at.x) / (hi.x - lo.x) : 0;
    const float y = hi.y > lo.y ? (hi.y - at.y) / (hi.y - lo.y) : 1;
    return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

void ScrollView::SetNormalizedPosition(Vector2 position) {
    RectTransform* moving = content.Get();
    const Bounds b = Measure();
    if (!moving || !b.ok) return;
    const Vector2 n{std::isfinite(position.x) ? std::clamp(position.x, 0.0f, 1.0f) : 0,
                    std::isfinite(position.y) ? std::clamp(position.y, 0.0f, 1.0f) : 1};
    const Vector2 lo = b.Lowest(), hi = b.Highest();
    m_Velocity = {};
    MoveContentTo({hi.x - n.x * (hi.x - lo.x), hi.y - n.y * (hi.y - lo.y)});
}

void ScrollView::MoveContentTo(Vector2 anchoredPosition) {
    RectTransform* moving = content.Get();
    const Bounds b = Measure();
    if (!moving || !b.ok) return;
    const Vector2 lo = b.Lowest(), hi = b.Highest();
    // At an edge the fling on that axis is over.
    const auto place = [](float want, float low, float high, float& at, float& speed) {
        const float kept = std::clamp(want, low, high);
        if (kept != want) speed = 0;
        at = kept;
    };
    if (horizontal) place(anchoredPosition.x, lo.x, hi.x, moving->anchoredPosition.x, m_Velocity.x);
    if (vertical) place(anchoredPosition.y, lo.y, hi.y, moving->anchoredPosition.y, m_Velocity.y);
}

void ScrollView::OnBeginDrag(const PointerEvent& event) {
    const auto* own = Object().GetComponent<RectTransform>();
    const RectTransform* moving = content.Get();
    if (!own || !moving) return;
    // From where the finger went down, so that the content stays under it.
    const std::optional<Vector2> at = own->ScreenToLocal(event.pressPosition);
    if (!at) return;
    m_PointerStart = *at;
    m_ContentStart = moving->anchoredPosition;
    m_Velocity = {};
    m_Dragging = true;
}

void ScrollView::OnDrag(const PointerEvent& event) {
    const auto* own = Object().GetComponent<RectTransform>();
    if (!m_Dragging || !own) return;
    const std::optional<Vector2> at = own->ScreenToLocal(event.position);
    if (!at) return;
    MoveContentTo(m_ContentStart + (*at - m_PointerStart));
}

void ScrollView::OnEndDrag(const PointerEvent&) {
    m_Dragging = false;
}

void ScrollView::OnScroll(const PointerEvent& event) {
    RectTransform* moving = content.Get();
    if (!moving) return;
    Vector2 d = event.scrollDelta;
    // A wheel that turns one way still scrolls a view that moves only the other way.
    if (vertical && !horizontal && std::fabs(d.x) > std::fabs(d.y)) d = {0, d.x};
    if (horizontal && !vertical && std::fabs(d.y) > std::fabs(d.x)) d = {-d.y, 0};
    m_Velocity = {};
    MoveContentTo(moving->anchoredPosition - d * scrollSensitivity);
}

void ScrollView::OnLateUpdate() {
    RectTransform* moving = content.Get();
    if (!moving) return;
    const double dt = GetWorld().Time().DeltaTime();
    if (dt > 0) {
        const auto step = static_cast<float>(dt);
        if (m_Dragging) {
            const Vector2 now = (moving->anchoredPosition - m_Previous) * (1 / step);
            const float blend = std::min(1.0f, step * 10);
            m_Velocity = m_Velocity + (now - m_Velocity) * blend;
        } else if (inertia && (m_Velocity.x != 0 || m_Velocity.y != 0)) {
            m_Velocity = m_Velocity * std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), step);
            if (std::fabs(m_Velocity.x) < 1) m_Velocity.x = 0;
            if (std::fabs(m_Velocity.y) < 1) m_Velocity.y = 0;
            MoveContentTo(moving->anchoredPosition + m_Velocity * step);
        } else {
            m_Velocity = {};
        }
    }
    if (!m_Dragging) MoveContentTo(moving->anchoredPosition);  // the content may have changed size
    m_Previous = moving->anchoredPosition;
    SyncScrollbars();
    const Vector2 n = NormalizedPosition();
    if (!(n == m_LastNormalized)) {
        const bool first = m_LastNormalized.x < 0;
        m_LastNormalized = n;
        if (!first) onValueChanged.Invoke(n);
    }
}

void ScrollView::SyncScrollbars() {
    const Bounds b = Measure();
    if (!b.ok) return;
    const auto sync = [&](Scrollbar* bar, float& last, bool alongY) {
        if (!bar) {
            last = -1;
            return;
        }
        const float viewLength = alongY ? b.view.height : b.view.width;
        const float contentLength = alongY ? b.base.height : b.base.width;
        bar->SetSize(contentLength > 0 ? std::min(1.0f, viewLength / contentLength) : 1);
        // A bar moved by the player since we last set it moves the content.
        if (last >= 0 && bar->Value() != last) {
            Vector2 n = NormalizedPosition();
            (alongY ? n.y : n.x) = bar->Value();
            SetNormalizedPosition(n);
        }
        const Vector2 n = NormalizedPosition();
        bar->SetValue(alongY ? n.y : n.x, false);
        last = bar->Value();
    };
    sync(horizontalScrollbar.Get(), m_HorizontalBarValue, false);
    sync(verticalScrollbar.Get(), m_VerticalBarValue, true);
}

}  // namespace platform
