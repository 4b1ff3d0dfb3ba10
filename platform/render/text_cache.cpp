/*
 * Renders text into SDL textures and keeps them in a map keyed by everything that changes their
 * pixels. Both Get overloads go through Lookup, which normalises the arguments, finds or renders
 * the label, notes its bytes with the budget and then evicts. Fonts are opened on first use and
 * kept per size and weight until destruction. BeginFrame has to run between frames: eviction
 * spares labels handed out in the current frame, so without it nothing used since would ever be
 * let go.
 */
#include "platform/render/text_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/log/log.h"
#include "platform/render/texture_budget.h"

namespace platform {

namespace {

constexpr int MaxPixelSize = 512;
// Broken labels weigh nothing; this bounds them too.
constexpr size_t MaxLabels = 2048;

// Red ends up in the top byte and alpha in the lowest, so {255, 128, 0, 255} gives 0xFF8000FF.
// This order is for cache keys; the pixels in BakeOutline are ARGB.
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

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Coverage of the rendered text at (x, y), between pixel centres by linear interpolation, so
// that a shift of a fraction of a pixel looks as the same text drawn there filtered.
float Coverage(const std::vector<float>& mask, int w, int h, float x, float y) {
    // Floor and not a plain cast, as x is negative in the left margin: -0.25 must give x0 = -1 and
    // tx = 0.75. Truncation would give 0 and a negative weight.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    // Outside the mask there is no ink, so callers may sample anywhere in the padding and glyph
    // edges fade to zero.
    const auto at = [&](int px, int py) {
        return px < 0 || py < 0 || px >= w || py >= h
                   ? 0.0f
                   : mask[static_cast<size_t>(py) * static_cast<size_t>(w) +
                          static_cast<size_t>(px)];
    };
    const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

// The outline copies laid one over another and the text over them, as drawing them one by one
// would blend them; `text` is white text whose alpha is its coverage.
SurfacePtr BakeOutline(SDL_Surface* text, Color color, const TextCache::OutlineStyle& outline,
                       int padX, int padY) {
    // A fixed 32-bit layout lets the loop below read alpha as the top byte of each pixel.
    SurfacePtr source(SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ARGB8888, 0),
                      &SDL_FreeSurface);
    if (!source) return {nullptr, &SDL_FreeSurface};
    const int w = source->w;
    const int h = source->h;
    std::vector<float> mask(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_LockSurface(source.get());
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface row may be longer than w * 4.
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(source->pixels) + static_cast<ptrdiff_t>(y) * source->pitch);
        for (int x = 0; x < w; ++x) {
            mask[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                static_cast<float>(row[x] >> 24) / 255.0f;
        }
    }
    SDL_UnlockSurface(source.get());

    // Padding goes on both sides: a text 100 wide with padX = 2 gives 104, and its first column
    // lands at x = 2. Padding smaller than the shift would cut off the outer copies.
    const int outW = w + 2 * padX;
    const int outH = h + 2 * padY;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888),
                   &SDL_FreeSurface);
    if (!out) return out;
    const float dx = outline.dx;
    const float dy = outline.dy;
    // The diagonals come first, so taking the first four entries leaves out the straight shifts.
    const float shifts[8][2] = {{dx, dy}, {dx, -dy}, {-dx, dy}, {-dx, -dy},
                                {dx, 0},  {-dx, 0},  {0, dy},   {0, -dy}};
    const int copies = outline.eight ? 8 : 4;
    const float outlineRgb[3] = {outline.color.r, outline.color.g, outline.color.b};
    const float textRgb[3] = {color.r, color.g, color.b};
    const float outlineAlpha = std::clamp(outline.color.a, 0.0f, 1.0f);
    const float textAlpha = std::clamp(color.a, 0.0f, 1.0f);
    SDL_LockSurface(out.get());
    for (int y = 0; y < outH; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                              static_cast<ptrdiff_t>(y) * out->pitch);
        for (int x = 0; x < outW; ++x) {
            // Premultiplied colour and alpha, each layer blended over the ones before it.
            float p[3] = {0, 0, 0};
            float a = 0;
            // Source-over blending: a layer of alpha 0.5 over one of 0.5 gives 0.5 + 0.5 * 0.5 =
            // 0.75, so a translucent outline grows denser where its copies overlap.
            const auto over = [&](const float* rgb, float alpha) {
                for (int c = 0; c < 3; ++c) p[c] = rgb[c] * alpha + p[c] * (1 - alpha);
                a = alpha + a * (1 - alpha);
            };
            const float sx = static_cast<float>(x - padX);
            const float sy = static_cast<float>(y - padY);
            for (int i = 0; i < copies; ++i) {
                // Subtracting the shift moves the copy by plus the shift: the output pixel at sx =
                // dx reads the mask at 0.
                const float cover = Coverage(mask, w, h, sx - shifts[i][0], sy - shifts[i][1]);
                if (cover > 0) over(outlineRgb, outlineAlpha * cover);
            }
            const float cover = Coverage(mask, w, h, sx, sy);
            if (cover > 0) over(textRgb, textAlpha * cover);
            Uint32 pixel = 0;
            if (a > 0) {
                const auto byte = [](float v) {
                    return static_cast<Uint32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
                };
                // SDL_BLENDMODE_BLEND multiplies colour by alpha when drawing, so the
                // premultiplied colour is divided back here. The check on `a` also keeps this from
                // dividing by zero.
                pixel = byte(a) << 24 | byte(p[0] / a) << 16 | byte(p[1] / a) << 8 | byte(p[2] / a);
            }
            row[x] = pixel;
        }
    }
    SDL_UnlockSurface(out.get());
    return out;
}

// Shifts are keyed in sixteenths of a pixel: finer than anything a reader can tell apart. An
// outline wider than a few glyphs is no outline; the bound keeps its picture small.
int Sixteenths(float pixels) {
    // NaN and infinity have no meaningful rounding and count as no shift. Otherwise 0.3 becomes
    // 4.8 and so 5 (0.3125 pixels), and 100 is clamped to 64, giving 1024.
    if (!std::isfinite(pixels)) return 0;
    return static_cast<int>(std::lround(std::clamp(pixels, -64.0f, 64.0f) * 16));
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path regularFont,
                     std::filesystem::path boldFont)
    : m_Renderer(renderer), m_Regular(std::move(regularFont)), m_Bold(std::move(boldFont)) {
    // On failure the cache stays usable: Font returns null from then on, labels come back empty,
    // and the destructor skips TTF_Quit.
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
    // The slot is inserted before the file is opened, so a failed open stays as a null font and is
    // not tried again for this size and weight.
    auto [it, added] = m_Fonts.try_emplace({pixelSize, bold});
    if (added) {
        const std::filesystem::path& file = bold ? m_Bold : m_Regular;
        it->second.reset(TTF_OpenFont(file.string().c_str(), pixelSize));
        // The flag is per face and not per size, so a missing file is logged once however many
        // sizes ask for it.
        if (!it->second && !m_WarnedFont[bold]) {
            m_WarnedFont[bold] = true;
            Log::Error("Font " + file.string() + " not opened: " + TTF_GetError());
        }
    }
    return it->second.get();
}

TextCache::Entry TextCache::Get(const std::string& text, int pixelSize, Color color, bool bold,
                                int wrapWidthPx, Align align) {
    return Lookup(text, pixelSize, color, bold, wrapWidthPx, align, nullptr);
}

TextCache::Entry TextCache::Get(const std::string& text, int pixelSize, Color color, bool bold,
                                int wrapWidthPx, Align align, const OutlineStyle& outline) {
    return Lookup(text, pixelSize, color, bold, wrapWidthPx, align, &outline);
}

// A null `outline` means plain text. Empty text, no renderer or no font returns an empty Entry and
// stores nothing, while a failed render is stored without a texture and with 0 bytes.
TextCache::Entry TextCache::Lookup(const std::string& text, int pixelSize, Color color, bool bold,
                                   int wrapWidthPx, Align align, const OutlineStyle* outline) {
    if (text.empty() || !m_Renderer) return {};
    const int size = std::clamp(pixelSize, 1, MaxPixelSize);
    const int wrap = std::max(wrapWidthPx, 0);
    const SDL_Color sdl = color.ToSDL();
    // Alignment only matters for wrapped text; one key for the rest.
    const Align keyAlign = wrap > 0 ? align : Align::Left;
    // The view borrows the caller's string, so a hit copies no text; KeyLess is transparent to
    // allow this. For plain text outlineCopies stays 0, which keeps it apart from an outline whose
    // shift is zero.
    KeyView view{text, size, Pack(sdl), bold, wrap, keyAlign};
    OutlineStyle style;
    if (outline) {
        style = *outline;
        view.outlineCopies = style.eight ? 8 : 4;
        view.outlineColor = Pack(style.color.ToSDL());
        view.outlineX = Sixteenths(style.dx);
        view.outlineY = Sixteenths(style.dy);
        // The picture is made from the keyed shift, so equal keys draw equal pixels.
        style.dx = static_cast<float>(view.outlineX) / 16;
        style.dy = static_cast<float>(view.outlineY) / 16;
    }
    auto it = m_Labels.find(view);
    if (it == m_Labels.end()) {
        TTF_Font* font = Font(size, bold);
        if (!font) return {};
        ++m_RenderCount;
        SurfacePtr surface(nullptr, &SDL_FreeSurface);
        // Outlined text is drawn white first and coloured as it is laid over its outline.
        const SDL_Color ink = outline ? SDL_Color{255, 255, 255, 255} : sdl;
        if (wrap > 0) {
            // Alignment is state of the font, which labels of the same size and weight share, so
            // it is set before each wrapped render.
            TTF_SetFontWrappedAlign(font, WrappedAlign(keyAlign));
            surface.reset(
                TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), ink, static_cast<Uint32>(wrap)));
        } else {
            surface.reset(TTF_RenderUTF8_Blended(font, text.c_str(), ink));
        }
        Cached cached;
        if (surface && outline) {
            // Rounded up so that a fractional shift fits: 1.25 pixels needs 2 on each side.
            cached.padX = static_cast<int>(std::ceil(std::abs(style.dx)));
            cached.padY = static_cast<int>(std::ceil(std::abs(style.dy)));
            // The plain surface is freed only by this assignment, after the bake has read it. If
            // the bake fails, `surface` becomes null and the label is handled as not rendered.
            surface = BakeOutline(surface.get(), color, style, cached.padX, cached.padY);
        }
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
        // m_Bytes has to equal the sum over the map, since eviction subtracts the same `bytes`
        // when an entry goes.
        m_Bytes += cached.bytes;
        // The stored key takes its own copy of the text, because the view points into the caller's
        // string.
        it = m_Labels
                 .emplace(Key{text, view.pixelSize, view.color, bold, wrap, keyAlign,
                              view.outlineCopies, view.outlineColor, view.outlineX, view.outlineY},
                          std::move(cached))
                 .first;
    }
    // A label drawn three times in a frame counts once, so the test must come before the stamp
    // below. New entries start at lastFrame 0 while frames start at 1, so they are counted too.
    if (it->second.lastFrame != m_Budget.Frame()) m_Budget.Used(it->second.bytes);
    it->second.lastFrame = m_Budget.Frame();
    it->second.lastUse = ++m_UseClock;
    const Entry entry{it->second.texture.get(), it->second.width, it->second.height,
                      it->second.padX, it->second.padY};
    // Cannot remove the label being returned, as it has just been stamped with the current frame.
    Evict();
    return entry;
}

// Clamps as Lookup does, so both use the same font for a given size. It may open a font but
// renders no label.
int TextCache::LineHeight(int pixelSize, bool bold) {
    TTF_Font* font = Font(std::clamp(pixelSize, 1, MaxPixelSize), bold);
    return font ? TTF_FontLineSkip(font) : 0;
}

// The budget moves on first: that makes the previous frame's labels evictable and its bytes the
// new working set, and Evict relies on both.
void TextCache::BeginFrame() {
    m_Budget.BeginFrame();
    Evict();
}

// The limit follows the last frame: if it used 8 MB, at least 10 MB may stay. When everything left
// belongs to the current frame, eviction stops even above the limit.
void TextCache::Evict() {
    EvictLeastRecentlyUsed(m_Labels, m_Bytes, m_Budget.Limit(), m_Budget.Frame(), MaxLabels);
}

// Destroys textures at once, those handed out in this frame included, so it must not run between a
// Get and the drawing of its Entry.
void TextCache::Clear() {
    m_Labels.clear();
    m_Bytes = 0;
}

}  // namespace platform
