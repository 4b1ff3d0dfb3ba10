/*
 * Holds the page's words in English and Vietnamese and picks one of the two from a browser's
 * Accept-Language header. Words shared with the game are looked up by key at compile time, and
 * those only the page uses are written out here. ChoosePageLanguage walks the header item by item,
 * with the small parsing helpers, and TextsFor turns its answer into one of two constant tables.
 */
#include "server/web_texts.h"

#include <cstddef>
#include <optional>
#include <stdexcept>

#include "server/web_assets.h"

namespace server {
namespace {

/// A text of the game's, by its key in the game's texts; a key the build did not take from
/// there fails to compile.
constexpr web_assets::Words GameWords(std::string_view key) {
    for (const web_assets::Words& words : web_assets::kWords) {
        if (words.key == key) return words;
    }
    throw std::logic_error("the game's texts were not built in with this key");
}

// Being constexpr forces the lookup to run in the compiler, where reaching the throw in GameWords
// is an error rather than an exception at start-up.
constexpr web_assets::Words kGame = GameWords("splash.title");
constexpr web_assets::Words kTagline = GameWords("splash.tagline");
constexpr web_assets::Words kTitle = GameWords("rank.title");
constexpr web_assets::Words kRank = GameWords("menu.rank");
constexpr web_assets::Words kBest = GameWords("menu.best");
constexpr web_assets::Words kOffline = GameWords("rank.offline_title");

const PageTexts kEnglish{
    .code = "en",
    .game = kGame.english,
    .tagline = kTagline.english,
    .title = kTitle.english,
    .rank = kRank.english,
    .player = "Player",
    .best = kBest.english,
    .empty = "Nobody is on the board yet. Play a run and be the first!",
    .live = "The board updates itself every 30 seconds.",
    .offline = kOffline.english,
    .thousands = ',',
};

// Vietnamese groups digits with a dot, so 12345 metres read "12.345 m" here and "12,345 m" in
// English.
const PageTexts kVietnamese{
    .code = "vi",
    .game = kGame.vietnamese,
    .tagline = kTagline.vietnamese,
    .title = kTitle.vietnamese,
    .rank = kRank.vietnamese,
    .player = "Người chơi",
    .best = kBest.vietnamese,
    .empty = "Chưa có ai trên bảng xếp hạng. Hãy chơi một lượt và trở thành người đầu tiên!",
    .live = "Bảng tự cập nhật mỗi 30 giây.",
    .offline = kOffline.vietnamese,
    .thousands = '.',
};

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, whatever the locale. The size check comes first because the loop
// indexes both views by the length of a.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

/// A weight "0" to "1" with at most three decimals, in thousandths; -1 when it is not one.
int ParseWeight(std::string_view text) {
    if (text.empty() || (text[0] != '0' && text[0] != '1')) return -1;
    // "0.85" becomes 0 + 8 * 100 + 5 * 10 = 850. Five characters, as in "0.125", are the longest
    // form; "1.5" adds up to 1500 and is turned down at the end.
    int thousandths = (text[0] - '0') * 1000;
    if (text.size() > 1) {
        if (text[1] != '.' || text.size() > 5) return -1;
        int scale = 100;
        for (const char c : text.substr(2)) {
            if (c < '0' || c > '9') return -1;
            thousandths += (c - '0') * scale;
            scale /= 10;
        }
    }
    return thousandths <= 1000 ? thousandths : -1;
}

}  // namespace

PageLanguage ChoosePageLanguage(std::string_view acceptLanguage) {
    PageLanguage chosen = PageLanguage::English;
    int chosenWeight = 0;
    while (!acceptLanguage.empty()) {
        const std::size_t comma = acceptLanguage.find(',');
        std::string_view item = acceptLanguage.substr(0, comma);
        // The item is cut off before anything can skip it, so each pass shortens the header and
        // the loop ends.
        acceptLanguage =
            comma == std::string_view::npos ? std::string_view() : acceptLanguage.substr(comma + 1);

        const std::size_t semicolon = item.find(';');
        const std::string_view range = Trim(item.substr(0, semicolon));
        int weight = 1000;
        if (semicolon != std::string_view::npos) {
            const std::string_view parameter = Trim(item.substr(semicolon + 1));
            // An item whose parameter is not a weight is skipped whole, not taken at full weight.
            if (parameter.size() < 2 || !SameLetters(parameter.substr(0, 2), "q=")) continue;
            weight = ParseWeight(parameter.substr(2));
        }
        // "*" is any language at all: the board's own, English.
        const std::string_view primary = range.substr(0, range.find('-'));
        std::optional<PageLanguage> language;
        if (SameLetters(primary, "en") || range == "*") language = PageLanguage::English;
        if (SameLetters(primary, "vi")) language = PageLanguage::Vietnamese;
        // The strict comparison from a start of 0 means that q=0 and a malformed weight (-1) never
        // win, and that the earlier of two equals stays. "fr, vi;q=0.8, en;q=0.5" gives
        // Vietnamese: fr matches no language, vi sets 800, and 500 does not beat it.
        if (language && weight > chosenWeight) {
            chosen = *language;
            chosenWeight = weight;
        }
    }
    return chosen;
}

// The reference is to a constant with static storage, so callers may keep it without copying.
const PageTexts& TextsFor(PageLanguage language) {
    return language == PageLanguage::Vietnamese ? kVietnamese : kEnglish;
}

}  // namespace server
