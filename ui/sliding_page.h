#pragma once

namespace platform {
class Button;
class Component;
class RectTransform;
}  // namespace platform

/// What the pages that slide in over the main menu (shop, bag, quests) do alike.
namespace sliding_page {

/// Where the hidden `panel` rests: `direction`, or further out when the canvas is wider, so
/// that a slide starts and ends just out of sight on any window.
float HiddenX(const platform::RectTransform* panel, int direction);

/// While `page`'s object is the current screen, a press of the back key is the page's and
/// clicks `back`: the quit dialogue must not open under the main menu coming back.
void BackKeyClicks(platform::Component& page, platform::Button* back);

}  // namespace sliding_page
