#include "platform/render/text_cache.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/render/texture_budget.h"

namespace platform {

namespace {

constexpr int MaxPixelSize = 512;
// Broken labels weigh nothing; this bounds them too.
constexpr size_t MaxLabels = 2048;

uint32_t Pack(SDL_Color c) {
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
           static_cast<uint32_t>(c.b) << 8 | c.a;
}

int WrappedAlign(TextCache::Align align) {
    switch (align) {
        case TextCache::Align::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextCache::Align::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextCache::Align::Left:
            break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path regularFont,
                     std::filesystem::path boldFont)
    : m_Renderer(renderer), m_Regular(std::move(regularFont)), m_Bold(std::move(boldFont)) {
    m_TtfReady = TTF_Init() == 0;
    if (!m_TtfReady) Log::Error(std::string("Text drawing unavailable: ") + TTF_GetError());
}

TextCache::~TextCache() {
    // Fonts and textures go before the library they come from.
    m_Labels.clear();
    m_Fonts.clear();
    if (m_TtfReady) TTF_Quit();
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    if (!m_TtfReady) return nullptr;
    auto [it, added] = m_Fonts.try_emplace({pixelSize, bold});
    if (added) {
        const std::filesystem::path& file = bold ? m_Bold : m_Regular;
        it->second.reset(TTF_OpenFont(file.string().c_str(), pixelSize));
        if (!it->second && !m_WarnedFont[bold]) {
            m_WarnedFont[bold] = true;
            Log::Error("Font " + file.string() + " not opened: " + TTF_GetError());
        }
    }
    return it->second.get();
}

TextCache::Entry TextCache::Get(const std::string& text, int pixelSize, Color color, bool bold,
                                int wrapWidthPx, Align align) {
    if (text.empty() || !m_Renderer) return {};
    const int size = std::clamp(pixelSize, 1, MaxPixelSize);
    const int wrap = std::max(wrapWidthPx, 0);
    const SDL_Color sdl = color.ToSDL();
    // Alignment only matters for wrapped text; one key for the rest.
    const Align keyAlign = wrap > 0 ? align : Align::Left;
    const KeyView view{text, size, Pack(sdl), bold, wrap, keyAlign};
    auto it = m_Labels.find(view);
    if (it == m_Labels.end()) {
        TTF_Font* font = Font(size, bold);
        if (!font) return {};
        ++m_RenderCount;
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(nullptr, &SDL_FreeSurface);
        if (wrap > 0) {
            TTF_SetFontWrappedAlign(font, WrappedAlign(keyAlign));
            surface.reset(
                TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), sdl, static_cast<Uint32>(wrap)));
        } else {
            surface.reset(TTF_RenderUTF8_Blended(font, text.c_str(), sdl));
        }
        Cached cached;
        if (surface) {
            cached.texture.reset(SDL_CreateTextureFromSurface(m_Renderer, surface.get()));
        }
        if (!cached.texture) {
            // Remembered as empty, so a broken label logs once and not every frame.
            Log::Warning("Text '" + text + "' not rendered: " + SDL_GetError());
        } else {
            SDL_SetTextureBlendMode(cached.texture.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(cached.texture.get(), SDL_ScaleModeLinear);
            cached.width = surface->w;
            cached.height = surface->h;
            cached.bytes = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 4;
        }
        m_Bytes += cached.bytes;
        it = m_Labels
                 .emplace(Key{text, view.pixelSize, view.color, bold, wrap, keyAlign},
                          std::move(cached))
                 .first;
    }
    if (it->second.lastFrame != m_Budget.Frame()) m_Budget.Used(it->second.bytes);
    it->second.lastFrame = m_Budget.Frame();
    it->second.lastUse = ++m_UseClock;
    const Entry entry{it->second.texture.get(), it->second.width, it->second.height};
    Evict();
    return entry;
}

int TextCache::LineHeight(int pixelSize, bool bold) {
    TTF_Font* font = Font(std::clamp(pixelSize, 1, MaxPixelSize), bold);
    return font ? TTF_FontLineSkip(font) : 0;
}

void TextCache::BeginFrame() {
    m_Budget.BeginFrame();
    Evict();
}

void TextCache::Evict() {
    EvictLeastRecentlyUsed(m_Labels, m_Bytes, m_Budget.Limit(), m_Budget.Frame(), MaxLabels);
}

void TextCache::Clear() {
    m_Labels.clear();
    m_Bytes = 0;
}

}  // namespace platform
