#include "platform/render/sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/log/log.h"
#include "platform/render/svg_size.h"
#include "platform/render/texture_budget.h"

namespace platform {

namespace {

constexpr int MaxSidePx = 4096;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path folder)
    : m_Renderer(renderer), m_Folder(std::move(folder)) {
    if (!m_Renderer) Log::Error("Sprite cache without a renderer: sprites draw nothing");
    Index();
}

SpriteCache::~SpriteCache() = default;

void SpriteCache::Index() {
    m_Sources.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(m_Folder, ec);
    if (ec) {
        Log::Warning("Sprite folder " + m_Folder.string() + " not readable: " + ec.message());
        return;
    }
    for (const auto& entry : it) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".svg" && ext != ".png") continue;
        Source source;
        source.file = entry.path();
        source.svg = ext == ".svg";
        // An SVG wins over a PNG of the same name: it stays sharp at every size.
        auto [at, added] = m_Sources.try_emplace(entry.path().stem().string(), source);
        if (!added && source.svg) at->second = source;
    }
}

SpriteCache::Source* SpriteCache::FindSource(std::string_view name) {
    auto it = m_Sources.find(name);
    if (it != m_Sources.end()) return &it->second;
    WarnOnce(name, "not found in " + m_Folder.string());
    return nullptr;
}

void SpriteCache::WarnOnce(std::string_view name, const std::string& problem) {
    // One line per sprite, whatever goes wrong with it and however often it is drawn.
    if (m_Warned.insert(std::string(name)).second) {
        Log::Warning("Sprite '" + std::string(name) + "' " + problem);
    }
}

SDL_Texture* SpriteCache::Get(std::string_view name, int widthPx, int heightPx) {
    Source* source = FindSource(name);
    if (!source || source->broken || !m_Renderer) return nullptr;
    const int w = source->svg ? std::clamp(widthPx, 1, MaxSidePx) : 0;
    const int h = source->svg ? std::clamp(heightPx, 1, MaxSidePx) : 0;
    auto it = m_Textures.find(KeyView{name, w, h});
    if (it == m_Textures.end()) {
        auto texture = Rasterize(name, *source, w, h);
        if (!texture) {
            source->broken = true;
            return nullptr;
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(texture.get(), nullptr, nullptr, &tw, &th);
        Cached cached;
        cached.texture = std::move(texture);
        cached.bytes = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4;
        m_Bytes += cached.bytes;
        it = m_Textures.emplace(Key{std::string(name), w, h}, std::move(cached)).first;
    }
    it->second.lastFrame = m_Frame;
    it->second.lastUse = ++m_UseClock;
    SDL_Texture* texture = it->second.texture.get();
    Evict();
    return texture;
}

std::unique_ptr<SDL_Texture, SpriteCache::TextureDeleter> SpriteCache::Rasterize(
    std::string_view name, Source& source, int width, int height) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(nullptr, &SDL_FreeSurface);
    if (source.svg) {
        // SDL_image leaks what it parsed from a document without a size; such a file is
        // refused here instead (NaturalSize has said why).
        const auto natural = NaturalSize(name);
        if (!natural) return nullptr;
        // nanosvg keeps the aspect ratio and fits the smaller side; ask for the side that makes
        // the raster cover the whole drawn rectangle, so a stretched sprite is never blurred up.
        const bool byWidth = width / natural->x >= height / natural->y;
        const std::string doc = ReadAll(source.file);
        ++m_RasterizeCount;
        SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
        surface.reset(rw ? IMG_LoadSizedSVG_RW(rw, byWidth ? width : 0, byWidth ? 0 : height)
                         : nullptr);
        if (rw) SDL_RWclose(rw);
    } else {
        ++m_RasterizeCount;
        surface.reset(IMG_Load(source.file.string().c_str()));
    }
    if (!surface) {
        WarnOnce(name, "(" + source.file.string() + ") not readable: " + SDL_GetError());
        return nullptr;
    }
    // In the software renderer's own pixel format blending takes SDL's fast path.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!surface) {
            WarnOnce(name, std::string("not converted: ") + SDL_GetError());
            return nullptr;
        }
    }
    std::unique_ptr<SDL_Texture, TextureDeleter> texture(
        SDL_CreateTextureFromSurface(m_Renderer, surface.get()));
    if (!texture) {
        WarnOnce(name, std::string("has no texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    if (!source.svg && !source.sizeRead) {
        source.sizeRead = true;
        source.naturalSize =
            Vector2{static_cast<float>(surface->w), static_cast<float>(surface->h)};
    }
    return texture;
}

std::optional<Vector2> SpriteCache::NaturalSize(std::string_view name) {
    Source* source = FindSource(name);
    if (!source) return std::nullopt;
    if (!source->sizeRead) {
        source->sizeRead = true;
        if (source->svg) {
            source->naturalSize = SvgSize(ReadAll(source->file));
        } else {
            // The PNG's header is enough, but SDL_image only reads whole images.
            std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> png(
                IMG_Load(source->file.string().c_str()), &SDL_FreeSurface);
            if (png) {
                source->naturalSize =
                    Vector2{static_cast<float>(png->w), static_cast<float>(png->h)};
            }
        }
        if (!source->naturalSize) {
            WarnOnce(name, "gives no size of its own (" + source->file.string() + ")");
        }
    }
    return source->naturalSize;
}

bool SpriteCache::Has(std::string_view name) const {
    return m_Sources.find(name) != m_Sources.end();
}

std::vector<std::string> SpriteCache::Names() const {
    std::vector<std::string> names;
    names.reserve(m_Sources.size());
    for (const auto& [name, source] : m_Sources) names.push_back(name);
    return names;
}

void SpriteCache::BeginFrame() {
    ++m_Frame;
    Evict();
}

void SpriteCache::Evict() {
    EvictLeastRecentlyUsed(m_Textures, m_Bytes, m_Budget, m_Frame);
}

void SpriteCache::Clear() {
    m_Textures.clear();
    m_Bytes = 0;
    m_Warned.clear();
    Index();
}

}  // namespace platform
