/*
 * Turns the frame's touches, wheel and typed text into calls on UI handlers. Each touch gets a
 * Pointer record that lives from its press to its end and remembers which handler took the press
 * and which may take a drag, so later moves and the release go to those and not to whatever lies
 * under the finger by then. A raycast finds the topmost graphic, and Bubble climbs from it to a
 * handler that wants the event. Canvas sizes are set first, then pointers, wheel and keyboard run,
 * and the looks are refreshed last.
 */
#include "platform/ui/ui_input.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace platform {

namespace {

// The first handler at or above `from`, up to its canvas, that `takes` the event.
template <class Takes>
PointerHandler* Bubble(const GameObject& from, Takes takes) {
    for (const Transform* t = &from.GetTransform(); t; t = t->Parent()) {
        const GameObject& o = t->Object();
        for (const auto& c : o.Components()) {
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && takes(*h)) return h;
        }
        // Checked after the object's own components, so a handler on the canvas object itself can
        // still take the event.
        if (o.GetComponent<Canvas>()) break;
    }
    return nullptr;
}

bool Active(const PointerHandler* h) {
    return h && h->Object().ActiveInHierarchy();
}

}  // namespace

std::vector<Canvas*> UIInput::CanvasesTopFirst() const {
    std::vector<Canvas*> canvases = m_World.FindComponents<Canvas>();
    // Among equal orders the one drawn later is on top.
    std::reverse(canvases.begin(), canvases.end());
    // The sort must be stable to keep the reversed order among equals: A(0), B(1), C(0) becomes C,
    // B, A and then B, C, A.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder > b->sortingOrder;
    });
    return canvases;
}

Graphic* UIInput::Raycast(Vector2 screenPoint) const {
    for (const Canvas* canvas : CanvasesTopFirst()) {
        const std::vector<CanvasItem> items = canvas->Items();
        // Walks the items backwards so that the last one drawn is tested first.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (it->clip && !it->clip->Contains(screenPoint)) continue;
            if (it->graphic->Raycast(screenPoint)) return it->graphic;
        }
    }
    return nullptr;
}

bool UIInput::IsPointerOnUI(int64_t pointerId) const {
    for (const Pointer& p : m_Pointers) {
        // Set once at the press, so it stays the same when the finger slides on or off the UI.
        if (p.id == pointerId) return p.overUI;
    }
    return false;
}

void UIInput::Select(PointerHandler* handler) {
    PointerHandler* old = m_Selected.Get();
    if (old == handler) return;
    // Stored before the callbacks, so code they run already sees the new selection.
    m_Selected = handler;
    if (old) old->OnDeselect();
    if (handler) handler->OnSelect();
}

UIInput::Pointer& UIInput::Add(int64_t id) {
    // Growing the vector can move its elements, so references and pointers to earlier records must
    // not be used after this.
    Pointer& p = m_Pointers.emplace_back();
    p.id = id;
    return p;
}

UIInput::Pointer* UIInput::Find(int64_t id) {
    for (Pointer& p : m_Pointers) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

PointerEvent UIInput::Event(const Pointer& p, Vector2 delta) const {
    return {p.id, p.position, p.pressPosition, delta, {}};
}

float UIInput::PixelsPerUnit(const PointerHandler& handler) const {
    const auto* rect = handler.Object().GetComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    // Without a canvas one unit counts as one pixel.
    return canvas ? canvas->ScaleFactor() : 1;
}

void UIInput::Down(Pointer& p, Vector2 at) {
    p.position = p.pressPosition = at;
    const Graphic* hit = Raycast(at);
    p.overUI = hit != nullptr;
    PointerHandler* press =
        hit ? Bubble(hit->Object(), [](const PointerHandler& h) { return h.TakesPress(); })
            : nullptr;
    p.press = press;
    // Looked up apart from the press: a finger on a button inside a scroll view can press the
    // button and later drag the view.
    p.drag = hit ? Bubble(hit->Object(), [](const PointerHandler& h) { return h.TakesDrag(); })
                 : nullptr;
    p.dragging = false;
    p.clickable = press != nullptr;
    // A press anywhere else ends the typing in a focused field.
    Select(press && press->TakesFocus() ? press : nullptr);
    // Checked after Select, whose callbacks may have switched the object off.
    if (Active(press)) press->OnPointerDown(Event(p, {}));
}

void UIInput::Move(Pointer& p, Vector2 at) {
    const Vector2 delta = at - p.position;
    p.position = at;
    PointerHandler* drag = p.drag.Get();
    if (!p.dragging && Active(drag)) {
        // The threshold is in reference units and positions are in pixels: 16 units at scale 2
        // need 32 pixels.
        const float threshold = dragThreshold * PixelsPerUnit(*drag);
        // Measured from the press and not from the last move, so many small steps add up to a
        // drag.
        if ((at - p.pressPosition).Length() >= threshold) {
            p.dragging = true;
            // A drag taken by something else (a list around a button) ends the press unclicked.
            if (PointerHandler* press = p.press.Get(); press && press != drag) {
                press->OnPointerUp(Event(p, delta));
                // Forgotten here, so that Up does not send a second OnPointerUp.
                p.press.Reset();
                p.clickable = false;
            }
            drag->OnBeginDrag(Event(p, delta));
        }
    }
    // The move that starts a drag also gets here, so its delta reaches OnDrag right after
    // OnBeginDrag.
    if (p.dragging && Active(drag) && (delta.x != 0 || delta.y != 0)) drag->OnDrag(Event(p, delta));
}

void UIInput::Up(Pointer& p, Vector2 at, bool canceled) {
    // Applies the last stretch of movement first; it may itself start a drag, which is then ended
    // below.
    if (!(at == p.position)) Move(p, at);
    const PointerEvent event = Event(p, {});
    if (PointerHandler* press = p.press.Get()) {
        // Always paired with the press, so that a pressed look never sticks.
        press->OnPointerUp(event);
        if (!canceled && p.clickable && Active(press)) {
            const Graphic* hit = Raycast(at);
            const PointerHandler* under =
                hit ? Bubble(hit->Object(), [](const PointerHandler& h) { return h.TakesPress(); })
                    : nullptr;
            // The click counts only if the release is over the same handler, though the graphic
            // hit may be another of its children.
            if (under == press) press->OnPointerClick(event);
        }
    }
    // Sent without the active check, so a handler switched off during a drag still hears that it
    // ended.
    if (PointerHandler* drag = p.drag.Get(); drag && p.dragging) drag->OnEndDrag(event);
}

void UIInput::Wheel(Vector2 at, Vector2 delta) {
    const Graphic* hit = Raycast(at);
    PointerHandler* handler =
        hit ? Bubble(hit->Object(), [](const PointerHandler& h) { return h.TakesScroll(); })
            : nullptr;
    if (!Active(handler)) return;
    PointerEvent event{-1, at, at, {}, delta};
    handler->OnScroll(event);
}

void UIInput::Keyboard(const Input& input) {
    PointerHandler* selected = m_Selected.Get();
    if (selected && !selected->Object().ActiveInHierarchy()) {
        // It ended its own edit when it was switched off.
        m_Selected.Reset();
        return;
    }
    if (!selected) return;
    if (!input.TextInput().empty()) selected->OnTextInput(input.TextInput());
    // The selection is tested again each round because a handler may lose it while handling a
    // Backspace.
    for (int i = 0; i < input.BackspaceCount() && m_Selected; ++i) selected->OnBackspace();
    if (input.ReturnPressed() && m_Selected.Get() == selected) {
        selected->OnSubmit();
        Select(nullptr);
    }
}

void UIInput::OnUpdate() {
    const Input* input = m_World.GetSystem<Input>();
    if (!input) return;
    // Kept vectors: this runs every frame and should allocate nothing.
    m_World.FindComponents(m_Canvases);
    // Done before any raycast, so hits are tested against this frame's output size.
    for (Canvas* canvas : m_Canvases)
        canvas->SetScreenSize(input->OutputWidth(), input->OutputHeight());

    for (const Touch& touch : input->Touches()) {
        Pointer* p = Find(touch.fingerId);
        switch (touch.phase) {
            case TouchPhase::Began:
                if (p) {
                    // The old press ends as canceled, without a click, and Down then reuses the
                    // record.
                    Up(*p, p->position, true);  // never saw it end
                } else {
                    p = &Add(touch.fingerId);
                }
                Down(*p, touch.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (p) Move(*p, touch.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (!p && touch.phase == TouchPhase::Ended) {
                    // Down and up within one frame: still a tap.
                    p = &Add(touch.fingerId);
                    // Only for Ended: a canceled touch that was never seen going down is ignored.
                    Down(*p, touch.position);
                }
                if (p) Up(*p, touch.position, touch.phase == TouchPhase::Canceled);
                break;
        }
    }
    // Pointers whose touch is over are done; one that vanished unseen ends without a click.
    const auto& touches = input->Touches();
    // Ids are gathered first and erased afterwards, since erasing inside the loop would invalidate
    // its iteration.
    std::vector<int64_t> done;
    for (Pointer& p : m_Pointers) {
        const auto it = std::find_if(touches.begin(), touches.end(),
                                     [&](const Touch& t) { return t.fingerId == p.id; });
        // Only vanished touches are released here; ended and canceled ones had their Up in the
        // switch above.
        if (it == touches.end()) Up(p, p.position, true);
        if (it == touches.end() || it->phase == TouchPhase::Ended ||
            it->phase == TouchPhase::Canceled) {
            done.push_back(p.id);
        }
    }
    std::erase_if(m_Pointers, [&](const Pointer& p) {
        return std::find(done.begin(), done.end(), p.id) != done.end();
    });

    const Vector2 wheel = input->MouseWheel();
    if (wheel.x != 0 || wheel.y != 0) Wheel(input->MousePosition(), wheel);
    Keyboard(*input);
    m_World.FindComponents(m_Selectables);
    // Comes last so that state changed by this frame's handlers, or looks edited directly, show at
    // once.
    for (Selectable* s : m_Selectables) s->ApplyLooks();
}

}  // namespace platform
