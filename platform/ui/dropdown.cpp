/*
 * Keeps a chosen index, mirrors it in the caption, and builds the open list from ordinary UI
 * objects each time it is shown. A tap toggles between Show and Hide; a tap on a row goes through
 * Choose to SetValue and then Hide. `m_List` is the only record of being open. The list hangs
 * under the canvas while its listeners hold a bare `this`, so this component has to outlive the
 * open list.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_view.h"

namespace platform {

namespace {

RectTransform& AddRect(GameObject& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                       Vector2 position, Vector2 size) {
    auto& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

}  // namespace

void Dropdown::SetValue(int value, bool notify) {
    const int count = static_cast<int>(options.size());
    // An empty list is handled apart because clamping to an upper bound of -1 is undefined. With
    // three options, 7 becomes 2 and -1 becomes 0.
    int kept = count == 0 ? 0 : std::clamp(value, 0, count - 1);
    if (kept != value && !(count == 0 && value == 0)) {
        Log::Warning("Dropdown " + Object().Name() + ": no option " + std::to_string(value) +
                     " of " + std::to_string(count));
    }
    // Compared after clamping: with the last of three options chosen, asking for 7 logs a warning
    // but notifies nobody. Value and caption are updated before the listeners run, so they see the
    // new state.
    const bool changed = kept != m_Value;
    m_Value = kept;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(m_Value);
}

void Dropdown::RefreshShownValue() {
    // The index can point past the end after `options` has shrunk; the caption is then emptied.
    const bool has = m_Value >= 0 && m_Value < static_cast<int>(options.size());
    if (TextLabel* label = captionText.Get()) label->SetText(has ? options[m_Value].text : "");
    if (Image* image = captionImage.Get()) image->sprite = has ? options[m_Value].sprite : "";
}

void Dropdown::OnFirstFrame() {
    RefreshShownValue();
}

void Dropdown::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    if (IsExpanded()) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::OnDisable() {
    // The list is a child of the canvas, not of this object, so it has to be closed explicitly.
    Hide();
}

void Dropdown::Show() {
    if (IsExpanded() || !Object().ActiveInHierarchy()) return;
    const auto* own = Object().GetComponent<RectTransform>();
    Canvas* canvas = own ? own->GetCanvas() : nullptr;
    if (!canvas) {
        Log::Warning("Dropdown " + Object().Name() + " has no canvas to open its list on");
        return;
    }
    World& world = GetWorld();
    const DropdownListLooks& look = listLooks;
    const float rowHeight = std::max(1.0f, look.itemHeight);
    const int count = static_cast<int>(options.size());
    // At least one row high even without options; 12 options with 5 visible give 5 rows, 550 units
    // at the default height.
    const int shown = std::clamp(count, 1, std::max(1, look.visibleItems));
    const UIRect at = own->Rect();
    const Vector2 canvasSize = canvas->Size();
    const float height = rowHeight * static_cast<float>(shown);

    World::BuildScope scope(world);
    // Last child of the canvas: drawn over everything on it, and first to take taps.
    GameObject& list = world.CreateObject("Dropdown List", &canvas->Object());
    list.AddComponent<RectTransform>().Stretch();

    GameObject& blocker = world.CreateObject("Blocker", &list);
    blocker.AddComponent<RectTransform>().Stretch();
    // Invisible but still a raycast target, since Raycast ignores colour. Created before the
    // panel, it lies beneath it and receives only the taps that miss the list.
    blocker.AddComponent<Image>().color = Color::Clear();
    blocker.AddComponent<Button>().AddListener([this] { Hide(); });

    // Below the drop-down when it fits, else above it.
    const bool below = at.y - height >= 0 || at.y + at.height + height > canvasSize.y;
    GameObject& panel = world.CreateObject("List", &list);
    // The pivot picks the growing direction: 1 hangs the panel from the drop-down's lower edge, 0
    // stands it on the upper one. At y 300 and 100 high, a 550 list does not fit below but ends at
    // 950 above. When neither side fits, it goes below.
    AddRect(panel, {0, 0}, {0, 0}, {0, below ? 1.0f : 0.0f},
            {at.x, below ? at.y : at.y + at.height}, {at.width, height});
    auto& background = panel.AddComponent<Image>();
    background.sprite = look.background;
    background.color = look.backgroundColor;
    auto& view = panel.AddComponent<ScrollView>();

    // Holds all rows and hangs from the panel's top edge, so a positive y scrolls down. With 12
    // rows of 110 and 550 in view, row 9 asks for 990 and is held to 1320 - 550 = 770.
    GameObject& content = world.CreateObject("Content", &panel);
    auto& contentRect =
        AddRect(content, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, rowHeight * static_cast<float>(count)});
    view.content = &contentRect;
    // The chosen row in view.
    contentRect.anchoredPosition.y =
        std::clamp(rowHeight * static_cast<float>(m_Value), 0.0f,
                   std::max(0.0f, rowHeight * static_cast<float>(count) - height));

    const float pad = 24;
    for (int i = 0; i < count; ++i) {
        const DropdownOption& option = options[i];
        GameObject& item = world.CreateObject("Item " + std::to_string(i), &content);
        AddRect(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, -rowHeight * static_cast<float>(i)},
                {0, rowHeight});
        item.AddComponent<Image>().color = i == m_Value ? look.selectedItemColor : look.itemColor;
        item.AddComponent<Button>().AddListener([this, i] { Choose(i); });
        float textLeft = pad;
        if (!option.sprite.empty()) {
            GameObject& icon = world.CreateObject("Item Image", &item);
            AddRect(icon, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {pad, 0},
                    {look.spriteSize, look.spriteSize});
            auto& image = icon.AddComponent<Image>();
            image.sprite = option.sprite;
            image.preserveAspect = true;
            // Lets the tap through to the row's own image and button; the label below does the
            // same.
            image.raycastTarget = false;
            textLeft += look.spriteSize + pad;
        }
        GameObject& text = world.CreateObject("Item Label", &item);
        // The shift and the shrink together leave `textLeft` free on the left and `pad` on the
        // right: with an 80 unit sprite, 128 and 24, from a shift of 52 and a width reduced by
        // 152.
        AddRect(text, {0, 0}, {1, 1}, {0.5f, 0.5f}, {(textLeft - pad) / 2, 0},
                {-(textLeft + pad), 0});
        auto& label = text.AddComponent<TextLabel>();
        label.SetText(option.text);
        label.fontSize = look.fontSize;
        label.color = look.textColor;
        label.alignment = TextAlignment::MiddleLeft;
        label.raycastTarget = false;
    }
    m_List = &list;
}

// Does nothing when already closed. The reference is reset at once, so IsExpanded turns false
// before the objects are gone.
void Dropdown::Hide() {
    if (GameObject* list = m_List.Get()) GetWorld().Destroy(*list);
    m_List.Reset();
}

void Dropdown::Choose(int index) {
    // The value listeners run while the list is still open.
    SetValue(index);
    Hide();
}

}  // namespace platform
