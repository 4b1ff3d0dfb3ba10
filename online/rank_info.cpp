#include "online/rank_info.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "app/game_settings.h"
#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";     // …
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// Nothing longer fits a row, whatever a server sends.
constexpr size_t kMostLetters = 64;
// The outline adds 3 units a side.
constexpr float kOutline = 6;
// Glyphs are hinted to whole pixels at each size; what a row shows is measured at the small and
// the large screen's sizes, with a little room for the sizes between.
constexpr float kScales[] = {0.5f, 1.0f};
constexpr float kRoom = 1.03f;
// Without a font: the widest letter of the bold face, in ems.
constexpr float kWidestLetter = 1.15f;

// The game's faces, opened once per world at the sizes the board asks for.
class NameWidths {
public:
    explicit NameWidths(platform::World& world)
        : m_Files{world.GetSettings().Get(game_settings::kFontRegular),
                  world.GetSettings().Get(game_settings::kFontBold)} {}
    ~NameWidths() {
        m_Fonts.clear();
        if (m_Ready) TTF_Quit();
    }
    NameWidths(const NameWidths&) = delete;
    NameWidths& operator=(const NameWidths&) = delete;

    // The widest `text` is drawn at `fontSize` reference units, in reference units.
    float Width(const std::string& text, float fontSize, bool bold, size_t letters) {
        float widest = 0;
        for (float scale : kScales) {
            const int pixels = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 1, 512);
            TTF_Font* font = Font(pixels, bold);
            int w = 0, h = 0;
            if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
                return kWidestLetter * fontSize * static_cast<float>(letters);
            }
            widest = std::max(widest, static_cast<float>(w) / scale);
        }
        return widest * kRoom;
    }

private:
    struct Closer {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };

    TTF_Font* Font(int pixels, bool bold) {
        if (!m_Ready && !m_Failed) {
            m_Ready = TTF_Init() == 0;
            if (!m_Ready) {
                m_Failed = true;
                platform::Log::Warning(std::string("RankInfo: no fonts to measure names (") +
                                       TTF_GetError() + "); long names are cut by length");
            }
        }
        if (!m_Ready) return nullptr;
        auto& font = m_Fonts[{pixels, bold}];
        if (!font) {
            font.reset(TTF_OpenFont(m_Files[bold ? 1 : 0].c_str(), pixels));
            if (!font && !m_Warned[bold ? 1 : 0]) {
                m_Warned[bold ? 1 : 0] = true;
                platform::Log::Warning("RankInfo: cannot open " + m_Files[bold ? 1 : 0] +
                                       "; long names are cut by length");
            }
        }
        return font.get();
    }

    std::string m_Files[2];
    std::map<std::pair<int, bool>, std::unique_ptr<TTF_Font, Closer>> m_Fonts;
    bool m_Ready = false;
    bool m_Failed = false;
    bool m_Warned[2] = {false, false};
};

struct Letter {
    std::string text;   // the letter's UTF-8 bytes
    bool mark = false;  // a combining mark rides on the letter before it
};

// The letters of `name` as safe plain text.
std::vector<Letter> Letters(const std::string& name) {
    std::vector<Letter> out;
    const auto* s = reinterpret_cast<const unsigned char*>(name.data());
    const size_t n = name.size();
    size_t i = 0;
    while (i < n && out.size() < kMostLetters + 1) {
        const unsigned char c = s[i];
        int length = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            length = 1, cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, cp = c & 0x07;
        }
        bool valid = length > 0 && i + static_cast<size_t>(length) <= n;
        for (int k = 1; valid && k < length; ++k) {
            valid = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid) valid = cp >= kLeast[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!valid) {
            out.push_back({kReplacement, false});
            ++i;
            continue;
        }
        const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        out.push_back({control ? std::string(" ") : name.substr(i, static_cast<size_t>(length)),
                       cp >= 0x300 && cp < 0x370});
        i += static_cast<size_t>(length);
    }
    return out;
}

std::string Join(const std::vector<Letter>& letters, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < letters.size(); ++i) text += letters[i].text;
    return text;
}

}  // namespace

std::string RankInfo::FitName(platform::TextLabel& label, const std::string& name,
                              const std::string& suffix) {
    const std::vector<Letter> letters = Letters(name);
    const auto* rect = label.Object().GetComponent<platform::RectTransform>();
    if (!rect) return Join(letters, kMostLetters) + suffix;
    const float room = rect->Size().x - kOutline;
    NameWidths& widths = label.GetWorld().Service<NameWidths>();
    const size_t suffixLetters = Letters(suffix).size();
    auto fits = [&](const std::string& text, size_t count) {
        return widths.Width(text, label.fontSize, label.bold, count + suffixLetters) <= room;
    };
    if (letters.size() <= kMostLetters) {
        const std::string whole = Join(letters, letters.size());
        if (fits(whole + suffix, letters.size())) return whole + suffix;
    }
    // The longest start that fits with the ellipsis, cut between letters and never before a
    // mark, so that a Vietnamese letter keeps its accents.
    size_t low = 0;
    size_t high = std::min(letters.size(), kMostLetters);
    while (low < high) {
        const size_t mid = (low + high + 1) / 2;
        if (fits(Join(letters, mid) + kEllipsis + suffix, mid + 1)) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    while (low > 0 && low < letters.size() && letters[low].mark) --low;
    while (low > 0 && letters[low - 1].text == " ") --low;
    return Join(letters, low) + kEllipsis + suffix;
}

void RankInfo::UpdateInfo(int rank, const std::string& userName, int score,
                          std::optional<int32_t> idUsers) {
    uRank = rank;
    m_Own = false;
    if (const UserProfile* profile = UserProfile::Instance()) {
        const auto& known = profile->servicesProfile.data;
        if (!known.empty() && idUsers) {
            m_Own = *idUsers == known.front().id_users;
        } else {
            m_Own = userName == profile->datas.user_Name;
        }
    }
    if (txtUserName) {
        txtUserName->SetText(FitName(*txtUserName, userName, m_Own ? kOwnMark : ""));
    }
    if (m_Points) m_Points->SetText(std::to_string(score) + kUnit);
    if (imgRow) imgRow->sprite = m_Own ? sprOwnRow : sprRow;
    Object().SetName("Rank " + std::to_string(rank));
}
