#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/render/color.h"
#include "platform/render/texture_budget.h"

namespace platform {

/// Text labels rendered once per (text, font, pixel size, colour, wrap width, alignment, outline)
/// and kept
/// while they are used; past the budget (a screen at the output size, and at least the last
/// frame's labels) the least recently used go. UTF-8 with every script
/// the fonts cover (English, Vietnamese). A font that cannot be opened logs one line and its
/// labels come back empty.
class TextCache {
public:
    /// Screens' worth of label pixels kept beyond what a frame draws: a counter changing every
    /// frame leaves its old texts behind, and they need not outlive a few seconds.
    static constexpr double BudgetScreens = 1;

    /// A rendered label. The texture is owned by the cache and valid until the next BeginFrame;
    /// width and height are its size in pixels. All empty when there is nothing to draw.
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        /// Pixels of outline on the left and right (padX) and above and below (padY) the text.
        int padX = 0;
        int padY = 0;
    };
    /// An outline baked under the text: copies of the text shifted by (±dx, ±dy) pixels (x right,
    /// y down) in `color`; the four diagonal shifts, and the four straight ones too when `eight`.
    struct OutlineStyle {
        Color color{0, 0, 0, 0.5f};
        float dx = 0;
        float dy = 0;
        bool eight = false;
    };
    /// How the lines of wrapped text line up.
    enum class Align { Left, Center, Right };

    /// Fonts are opened when first used. The renderer is not owned and must outlive the cache.
    TextCache(SDL_Renderer* renderer, std::filesystem::path regularFont,
              std::filesystem::path boldFont);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The label for `text` (UTF-8) at `pixelSize` (1..512 pixels per em) in `color`; wrapped at
    /// `wrapWidthPx` pixels when above 0 (and at line breaks), lines lined up by `align`.
    Entry Get(const std::string& text, int pixelSize, Color color, bool bold = false,
              int wrapWidthPx = 0, Align align = Align::Left);
    /// The same label with `outline` baked under it into one picture, so it takes one draw.
    Entry Get(const std::string& text, int pixelSize, Color color, bool bold, int wrapWidthPx,
              Align align, const OutlineStyle& outline);
    /// Height in pixels of one line of text at `pixelSize`; 0 when the font cannot be opened.
    int LineHeight(int pixelSize, bool bold = false);
    /// How many labels were rendered so far; for tests and benchmarks.
    int RenderCount() const { return m_RenderCount; }
    /// Bytes of texture memory held now.
    size_t TextureBytes() const { return m_Bytes; }
    /// Sizes the budget for the output in pixels; the render system calls it as it draws.
    void SetOutputSize(int width, int height) { m_Budget.SetOutputSize(width, height); }

    /// Marks a new frame of drawing: labels handed out before it may now be evicted.
    void BeginFrame();
    /// Frees every label (fonts stay open).
    void Clear();

private:
    struct Key {
        std::string text;
        int pixelSize = 0;
        uint32_t color = 0;
        bool bold = false;
        int wrap = 0;
        Align align = Align::Left;
        // 0 for plain text; else the outline's colour, shift in 1/16 pixels and directions.
        int outlineCopies = 0;
        uint32_t outlineColor = 0;
        int outlineX = 0;
        int outlineY = 0;
    };
    struct KeyView {
        std::string_view text;
        int pixelSize = 0;
        uint32_t color = 0;
        bool bold = false;
        int wrap = 0;
        Align align = Align::Left;
        // 0 for plain text; else the outline's colour, shift in 1/16 pixels and directions.
        int outlineCopies = 0;
        uint32_t outlineColor = 0;
        int outlineX = 0;
        int outlineY = 0;
    };
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const auto fa = std::tie(a.pixelSize, a.color, a.bold, a.wrap, a.align, a.outlineCopies,
                                     a.outlineColor, a.outlineX, a.outlineY);
            const auto fb = std::tie(b.pixelSize, b.color, b.bold, b.wrap, b.align, b.outlineCopies,
                                     b.outlineColor, b.outlineX, b.outlineY);
            return fa < fb || (fa == fb && std::string_view(a.text) < std::string_view(b.text));
        }
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    struct FontCloser {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    struct Cached {
        std::unique_ptr<SDL_Texture, TextureDeleter> texture;
        int width = 0;
        int height = 0;
        int padX = 0;
        int padY = 0;
        size_t bytes = 0;
        uint64_t lastFrame = 0;
        uint64_t lastUse = 0;
    };

    Entry Lookup(const std::string& text, int pixelSize, Color color, bool bold, int wrapWidthPx,
                 Align align, const OutlineStyle* outline);
    TTF_Font* Font(int pixelSize, bool bold);
    void Evict();

    SDL_Renderer* m_Renderer;
    std::filesystem::path m_Regular;
    std::filesystem::path m_Bold;
    bool m_TtfReady = false;
    std::map<std::pair<int, bool>, std::unique_ptr<TTF_Font, FontCloser>> m_Fonts;
    std::map<Key, Cached, KeyLess> m_Labels;
    bool m_WarnedFont[2] = {false, false};
    TextureBudget m_Budget{BudgetScreens, static_cast<size_t>(BudgetScreens * 540 * 960 * 4)};
    size_t m_Bytes = 0;
    uint64_t m_UseClock = 0;
    int m_RenderCount = 0;
};

}  // namespace platform
