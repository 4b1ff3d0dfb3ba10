#pragma once

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/game_settings.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace testsupport {

/// The game's own faces at the pixel sizes a test asks for, so that a test can tell whether a
/// label's text fits its box as the screen draws it. The faces come from the world's settings
/// when first asked for (after the game has started).
class GameFonts {
public:
    explicit GameFonts(const platform::World& world) : m_World(world) { TTF_Init(); }
    ~GameFonts() {
        m_Fonts.clear();
        TTF_Quit();
    }
    GameFonts(const GameFonts&) = delete;
    GameFonts& operator=(const GameFonts&) = delete;

    /// The regular or bold face at `pixels`, or null when it cannot be opened.
    TTF_Font* Get(int pixels, bool bold) {
        auto& font = m_Fonts[{pixels, bold}];
        if (!font) {
            const std::string file = m_World.GetSettings().Get(bold ? game_settings::kFontBold
                                                                    : game_settings::kFontRegular);
            font.reset(TTF_OpenFont(file.c_str(), pixels));
        }
        return font.get();
    }

    /// Expects the label's text, with its outline (3 pixels a side), inside its box as a small
    /// (half scale) and a full-size screen draw it.
    void ExpectFits(const platform::TextLabel& label) {
        const platform::Vector2 box =
            label.Object().GetComponent<platform::RectTransform>()->Size();
        for (float scale : {0.5f, 1.0f}) {
            TTF_Font* font = Get(static_cast<int>(std::lround(label.fontSize * scale)), label.bold);
            ASSERT_NE(font, nullptr);
            int w = 0, h = 0;
            ASSERT_EQ(TTF_SizeUTF8(font, label.Text().c_str(), &w, &h), 0);
            SCOPED_TRACE(label.Object().Path() + " '" + label.Text() + "' at scale " +
                         std::to_string(scale));
            EXPECT_LE(static_cast<float>(w) / scale + 6, box.x);
            EXPECT_LE(static_cast<float>(h) / scale, box.y);
        }
    }

private:
    struct Closer {
        void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
    };
    const platform::World& m_World;
    std::map<std::pair<int, bool>, std::unique_ptr<TTF_Font, Closer>> m_Fonts;
};

}  // namespace testsupport
