#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/texture_budget.h"
#include "platform/scene/vector3.h"

namespace platform {

/// Sprites by name from a folder of SVG (and PNG) files; a name is the file name without its
/// extension. An SVG is rasterized at the pixel size it is drawn and kept per (name, width,
/// height); past the budget (a few screens at the output size, and at least the last frame's
/// working set) the least recently used textures go. A PNG is loaded once at its own size and
/// scaled when drawn. Each raster is checked once for being opaque, and an SVG for being all one
/// colour (then kept as one pixel). Unknown or broken sprites log one line each, then give null.
class SpriteCache {
public:
    /// Screens' worth of pixels kept beyond what a frame draws: a screen's art and the next.
    static constexpr double BudgetScreens = 4;

    /// A sprite as it is drawn at one size.
    struct Picture {
        /// Owned by the cache; valid until the next BeginFrame or Clear. Null when the sprite is
        /// missing or broken.
        SDL_Texture* texture = nullptr;
        /// Every pixel is fully opaque: drawn in full alpha it replaces what is behind it.
        bool opaque = false;
        /// The whole picture is this one colour (a dim, a plain panel), so a filled rectangle
        /// draws the same; the texture is then a single pixel of it.
        std::optional<SDL_Color> solid;
    };

    /// Indexes `folder` now (a missing folder logs and leaves the cache empty). The renderer is
    /// not owned and must outlive the cache; null gives a cache that returns only null.
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path folder);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    /// The sprite as a texture meant to be drawn at `widthPx` x `heightPx` (each clamped to
    /// 1..4096), or null when the sprite is missing or broken. Owned by the cache; valid until the
    /// next BeginFrame or Clear. Its own size may differ (a PNG keeps its size, an SVG drawn at
    /// another aspect ratio covers the larger side), so draw it into the wanted rectangle.
    SDL_Texture* Get(std::string_view name, int widthPx, int heightPx) {
        return Find(name, widthPx, heightPx).texture;
    }
    /// The same as Get, with what is known of the picture's pixels.
    Picture Find(std::string_view name, int widthPx, int heightPx);
    /// True when Get at this size would hand out a texture already made.
    bool IsReady(std::string_view name, int widthPx, int heightPx) const;
    /// The sprite's own size in pixels (an SVG's width and height, else its viewBox), or empty
    /// when the sprite is missing or has no size.
    std::optional<Vector2> NaturalSize(std::string_view name);
    /// True when the folder holds a sprite of this name.
    bool Has(std::string_view name) const;
    /// Every sprite name of the folder, sorted.
    std::vector<std::string> Names() const;
    /// How many rasterizations (and PNG loads) happened so far; for tests and benchmarks.
    int RasterizeCount() const { return m_RasterizeCount; }
    /// Bytes of texture memory held now.
    size_t TextureBytes() const { return m_Bytes; }
    /// Fixes the screens' part of the budget at `bytes`, whatever the output size; evicts at the
    /// next BeginFrame.
    void SetBudgetBytes(size_t bytes) { m_Budget.SetBytes(bytes); }
    /// Sizes the budget for the output in pixels; the render system calls it as it draws.
    void SetOutputSize(int width, int height) { m_Budget.SetOutputSize(width, height); }
    /// The budget as it stands.
    const TextureBudget& Budget() const { return m_Budget; }

    /// Marks a new frame of drawing: textures handed out before it may now be evicted.
    void BeginFrame();
    /// Frees every texture and reads the folder again (e.g. after the renderer changed).
    void Clear();

private:
    struct Key {
        std::string name;
        int width = 0;
        int height = 0;
    };
    struct KeyView {
        std::string_view name;
        int width = 0;
        int height = 0;
    };
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const int c = std::string_view(a.name).compare(std::string_view(b.name));
            if (c != 0) return c < 0;
            if (a.width != b.width) return a.width < b.width;
            return a.height < b.height;
        }
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    struct Cached {
        std::unique_ptr<SDL_Texture, TextureDeleter> texture;
        size_t bytes = 0;
        uint64_t lastFrame = 0;
        uint64_t lastUse = 0;
        bool opaque = false;
    };
    struct Source {
        std::filesystem::path file;
        bool svg = true;
        bool sizeRead = false;
        std::optional<Vector2> naturalSize;
        bool broken = false;
        // Found all one colour at its first raster: every size is that one pixel.
        std::optional<SDL_Color> solid;
    };
    struct Raster {
        std::unique_ptr<SDL_Texture, TextureDeleter> texture;
        bool opaque = false;
    };

    void Index();
    Source* FindSource(std::string_view name);
    void WarnOnce(std::string_view name, const std::string& problem);
    Raster Rasterize(std::string_view name, Source& source, int width, int height);
    void Evict();

    SDL_Renderer* m_Renderer;
    std::filesystem::path m_Folder;
    std::map<std::string, Source, std::less<>> m_Sources;
    std::map<Key, Cached, KeyLess> m_Textures;
    std::set<std::string, std::less<>> m_Warned;
    TextureBudget m_Budget{BudgetScreens, static_cast<size_t>(BudgetScreens * 540 * 960 * 4)};
    size_t m_Bytes = 0;
    uint64_t m_UseClock = 0;
    int m_RasterizeCount = 0;
};

}  // namespace platform
