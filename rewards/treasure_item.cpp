/*
 * Reads a reward's amount from its label and pays it into the profile's wallet, at most once per
 * reward.
 */
#include "rewards/treasure_item.h"

#include <charconv>
#include <string>

#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/ui/text_label.h"

int ItemTreasure::Amount() const {
    const std::string text = m_txtQuantity ? m_txtQuantity->Text() : "";
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so "12a" would pass as 12 without the check that
    // `end` reached the end.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        platform::Log::Warning("ItemTreasure: the amount '" + text + "' is not a number");
        return 0;
    }
    return value;
}

void ItemTreasure::Pay() {
    if (paid) return;
    paid = true;
    if (UserProfile* profile = UserProfile::Instance()) {
        profile->ProcessBuy(ItemType::Gold, receiveType, 0, Amount(), "");
    }
}
