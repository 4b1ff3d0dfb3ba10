#pragma once

#include <string>

#include "platform/render/color.h"
#include "platform/scene/vector3.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "ui/language.h"

/// Small helpers that keep the menu builders readable: a UI object with its rectangle, and the
/// usual image, label and button on it. Sizes and positions are in canvas reference units.
class UiFactory {
public:
    /// The light text of the game's panels and buttons.
    static constexpr platform::Color Cream = platform::Color::FromRGBA8(255, 248, 228);
    /// The gold of titles and totals.
    static constexpr platform::Color Gold = platform::Color::FromRGBA8(255, 214, 92);

    /// Where a UI object goes in its parent.
    struct Place {
        platform::Vector2 anchorMin{0.5f, 0.5f};
        platform::Vector2 anchorMax{0.5f, 0.5f};
        platform::Vector2 position;
        platform::Vector2 size{100, 100};
        platform::Vector2 pivot{0.5f, 0.5f};
    };
    /// Anchored at one point of the parent.
    static Place At(platform::Vector2 anchor, platform::Vector2 position, platform::Vector2 size);
    /// Filling the parent.
    static Place Fill();
    /// Stretched between two anchors of the parent.
    static Place Stretch(platform::Vector2 anchorMin, platform::Vector2 anchorMax,
                         platform::Vector2 position, platform::Vector2 size,
                         platform::Vector2 pivot = {0.5f, 0.5f});

    /// A UI object under `parent` (a root when null).
    static platform::GameObject& Rect(platform::World& world, platform::GameObject* parent,
                                      std::string name, const Place& place);
    /// An image on `object`; taps fall through it unless `raycast`.
    static platform::Image& AddImage(platform::GameObject& object, std::string sprite,
                                     platform::Color color = platform::Color::White(),
                                     bool raycast = false);
    /// A label on `object`.
    static platform::TextLabel& AddLabel(platform::GameObject& object, std::string text,
                                         float fontSize, platform::Color color, bool bold = false);
    /// A child object filling `parent` with a label, outlined so it reads on any art.
    static platform::TextLabel& Caption(platform::World& world, platform::GameObject& parent,
                                        std::string name, std::string text, float fontSize,
                                        platform::Color color, const Place& place);
    /// A caption like Caption whose text follows the language setting.
    static platform::TextLabel& Localized(platform::World& world, platform::GameObject& parent,
                                          std::string name, const Language& text, float fontSize,
                                          platform::Color color, const Place& place);
    /// A dialogue as the dialogue manager expects it: a root named `name` with a dim that takes
    /// every tap (a dialogue is modal), and its first child, the panel of `height`, closed to
    /// scale 0, with its ribbon and `title`. Returns the root, inactive; `panel` gets the panel.
    static platform::GameObject& DialogueFrame(platform::World& world, std::string name,
                                               const Language& title, float height, float dimAlpha,
                                               platform::GameObject*& panel);
    /// The parts of a page that slides in over the main menu.
    struct SlidingPageParts {
        platform::GameObject* slider = nullptr;  ///< what the slide moves, the window's height
        platform::GameObject* panel = nullptr;   ///< the page's art, under the top bar
        platform::Button* back = nullptr;
    };
    /// The frame of a page that slides in over the main menu (bag, quests, leaderboard) on
    /// `screen`: the slider resting at `direction`, the menu's backdrop, the panel with its art,
    /// the title in gold and the back button at the top left.
    static SlidingPageParts SlidingPage(platform::World& world, platform::GameObject& screen,
                                        int direction, std::string panelSprite,
                                        const Language& title, float titleSize,
                                        const Place& titlePlace);
    /// The menu's space picture as the first child of a page's `slider`, where the menu draws it
    /// when the page rests: the margins around the panel look as before, and the page hides the
    /// menu under it, which is then not drawn at all.
    static platform::GameObject& MenuBackdrop(platform::World& world, platform::GameObject& slider);
    /// A button with its sprite on a new object; the image takes the taps.
    static platform::Button& MakeButton(platform::World& world, platform::GameObject* parent,
                                        std::string name, std::string sprite, const Place& place);
};
