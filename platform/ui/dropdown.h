#pragma once

#include <string>
#include <vector>

#include "platform/render/color.h"
#include "platform/scene/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_event.h"

namespace platform {

class GameObject;

/// One choice of a drop-down: its text and, optionally, its sprite.
struct DropdownOption {
    /// Shown text (UTF-8).
    std::string text;
    /// Sprite name shown with it; empty for none.
    std::string sprite;
};

/// Looks of the list a drop-down opens.
struct DropdownListLooks {
    /// Height of one row in reference units.
    float itemHeight = 110;
    /// Rows shown at once; more scroll.
    int visibleItems = 5;
    /// Background of the list (plain colour, or `background` sprite when set).
    Color backgroundColor = Color::FromRGBA8(30, 34, 70);
    /// Sprite of the list's background; empty for a plain rectangle.
    std::string background;
    /// Background of a row.
    Color itemColor = Color::FromRGBA8(50, 56, 110);
    /// Background of the row of the current value.
    Color selectedItemColor = Color::FromRGBA8(80, 96, 180);
    /// Colour of a row's text.
    Color textColor = Color::White();
    /// Font size of a row's text, reference units.
    float fontSize = 44;
    /// Side of a row's sprite, reference units.
    float spriteSize = 80;
};

/// A widget showing the chosen one of its options; a tap opens a list of all of them on top of
/// its canvas, a tap on a row chooses it, a tap anywhere else closes the list.
class Dropdown : public Selectable {
public:
    /// The choices, in order.
    std::vector<DropdownOption> options;
    /// Shows the chosen option's text; may be unset.
    Ref<TextLabel> captionText;
    /// Shows the chosen option's sprite; may be unset.
    Ref<Image> captionImage;
    /// Looks of the opened list.
    DropdownListLooks listLooks;
    /// Runs with the new index each time the player (or SetValue) changes it.
    UIEvent<int> onValueChanged;

    /// Index of the chosen option (0 when there are none).
    int Value() const { return m_Value; }
    /// Chooses option `value` (a bad index is logged and clamped); the listeners run when it
    /// changes and `notify` is set.
    void SetValue(int value, bool notify = true);
    /// Shows the chosen option in the caption; call it after changing `options`.
    void RefreshShownValue();
    /// Opens the list; nothing happens while it is open, or without a canvas.
    void Show();
    /// Closes the list (it goes at the end of the frame).
    void Hide();
    /// True while the list is open.
    bool IsExpanded() const { return static_cast<bool>(m_List); }
    /// The open list's root object, or null.
    GameObject* List() const { return m_List.Get(); }

protected:
    void OnPointerClick(const PointerEvent& event) override;
    void OnDisable() override;
    void OnFirstFrame() override;

private:
    void Choose(int index);

    Ref<GameObject> m_List;
    int m_Value = 0;
};

}  // namespace platform
