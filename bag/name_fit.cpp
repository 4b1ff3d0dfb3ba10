/*
 * Sets the label's font size on each late update, so a changed name is refitted without a call.
 */
#include "bag/name_fit.h"

#include <algorithm>
#include <string>

#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace {

// Letters, not bytes: the continuation bytes of UTF-8 do not start a letter.
int Letters(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        // A letter such as "ễ" takes three bytes, of which the first alone is counted.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

void NameFit::OnLateUpdate() {
    auto* label = Object().GetComponent<platform::TextLabel>();
    const auto* rect = Object().GetComponent<platform::RectTransform>();
    if (!label || !rect) return;
    const int letters = Letters(label->Text());
    const float width = rect->Size().x;
    // At width 740, 12 letters allow 53.6, capped to 52, while 13 get 740 / 14.95 = 49.5. An empty
    // name avoids the division.
    const float fits =
        letters > 0 ? width / (widestLetter * static_cast<float>(letters)) : fontSize;
    label->fontSize = std::min(fontSize, fits);
}
