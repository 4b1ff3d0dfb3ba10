/*
 * Turns sprite names into textures. Index maps each file's stem to a Source; Find looks for a
 * texture under the name and pixel size, has Rasterize make it on a miss, notes the use and lets
 * Evict bring the cache back towards its budget. What is learned about a file, such as its natural
 * size, being one plain colour or being broken, stays in its Source and steers later calls.
 * BeginFrame opens a new frame for the budget, and Clear forgets everything and reads the folder
 * again.
 */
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

// A file that cannot be opened gives an empty string, not an error.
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
    // Runs even without a renderer, so Has, Names and NaturalSize still answer.
    Index();
}

SpriteCache::~SpriteCache() = default;

// Looks at the folder itself, not at subfolders. Rebuilding the map also resets what each Source
// had learned, and ends the life of pointers from FindSource.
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
        // The cast to unsigned char matters: std::tolower is undefined for negative values. Only
        // the extension is lowered, so "Hero.PNG" is indexed as "Hero".
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".svg" && ext != ".png") continue;
        Source source;
        source.file = entry.path();
        source.svg = ext == ".svg";
        // An SVG wins over a PNG of the same name: it stays sharp at every size.
        auto [at, added] = m_Sources.try_emplace(entry.path().stem().string(), source);
        // try_emplace leaves an existing entry alone, so the SVG ends up in the map whichever of
        // the two files the folder lists first.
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

SpriteCache::Picture SpriteCache::Find(std::string_view name, int widthPx, int heightPx) {
    Source* source = FindSource(name);
    // A source that failed once is not tried again on every draw; only a new Index lifts the mark.
    if (!source || source->broken || !m_Renderer) return {};
    // A PNG keeps its own pixels and a plain colour has one: one texture for every size.
    const bool anySize = !source->svg || source->solid;
    // A PNG asked for at 64 and at 128 pixels shares the key with size 0 by 0, while an SVG asked
    // for at 5000 by 10 is keyed and drawn at 4096 by 10. IsReady has to build its key the same
    // way.
    const int w = anySize ? 0 : std::clamp(widthPx, 1, MaxSidePx);
    const int h = anySize ? 0 : std::clamp(heightPx, 1, MaxSidePx);
    auto it = m_Textures.find(KeyView{name, w, h});
    if (it == m_Textures.end()) {
        Raster raster = Rasterize(name, *source, w, h);
        if (!raster.texture) {
            source->broken = true;
            return {};
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(raster.texture.get(), nullptr, nullptr, &tw, &th);
        Cached cached;
        cached.texture = std::move(raster.texture);
        cached.opaque = raster.opaque;
        // Reckoned at four bytes per pixel: 100 by 50 counts as 20000 bytes.
        cached.bytes = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4;
        m_Bytes += cached.bytes;
        // Asked again because Rasterize may just have found the SVG to be one colour. A plain
        // panel requested at 300 by 200 is then stored under 0 by 0, where the next request at any
        // size finds it.
        const bool one = !source->svg || source->solid;
        it = m_Textures.emplace(Key{std::string(name), one ? 0 : w, one ? 0 : h}, std::move(cached))
                 .first;
    }
    Cached& cached = it->second;
    // Several draws of a texture in one frame add its bytes to the frame's use once.
    if (cached.lastFrame != m_Budget.Frame()) m_Budget.Used(cached.bytes);
    cached.lastFrame = m_Budget.Frame();
    // Rises with each use, so it also orders textures used within the same frame.
    cached.lastUse = ++m_UseClock;
    // Copied out before Evict, which works on the same map; `cached` is not touched after that.
    const Picture picture{cached.texture.get(), cached.opaque, source->solid};
    Evict();
    return picture;
}

// Neither makes a texture nor marks one as used, so asking does not change what is evicted.
bool SpriteCache::IsReady(std::string_view name, int widthPx, int heightPx) const {
    const auto source = m_Sources.find(name);
    if (source == m_Sources.end()) return false;
    const bool anySize = !source->second.svg || source->second.solid;
    const int w = anySize ? 0 : std::clamp(widthPx, 1, MaxSidePx);
    const int h = anySize ? 0 : std::clamp(heightPx, 1, MaxSidePx);
    return m_Textures.find(KeyView{name, w, h}) != m_Textures.end();
}

namespace {

// What a raster's pixels say about it: all opaque, and all one colour.
struct PixelCheck {
    bool opaque = true;
    bool uniform = true;
    Uint32 first = 0;
};

// Expects ARGB8888 pixels, with alpha in the top byte; Rasterize converts before calling. An empty
// surface is reported as neither opaque nor uniform.
PixelCheck CheckPixels(const SDL_Surface& surface) {
    PixelCheck check;
    if (surface.w <= 0 || surface.h <= 0) return {false, false, 0};
    const auto* row = static_cast<const Uint8*>(surface.pixels);
    check.first = *reinterpret_cast<const Uint32*>(row);
    // Steps by pitch, not by width, because rows may be padded.
    for (int y = 0; y < surface.h; ++y, row += surface.pitch) {
        const auto* pixel = reinterpret_cast<const Uint32*>(row);
        for (int x = 0; x < surface.w; ++x) {
            check.opaque = check.opaque && (pixel[x] >> 24) == 0xff;
            check.uniform = check.uniform && pixel[x] == check.first;
        }
        // Once both answers are no, further rows cannot change them.
        if (!check.opaque && !check.uniform) break;
    }
    return check;
}

// Fewer pixels than this say little about the picture at larger sizes.
constexpr int MinSolidPixels = 64;

}  // namespace

// Loads the file into a surface, brings it to one pixel format, notes what the pixels tell and
// uploads the result. Each failure returns an empty Raster, which Find takes as broken. The
// requested size matters only for an SVG.
SpriteCache::Raster SpriteCache::Rasterize(std::string_view name, Source& source, int width,
                                           int height) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(nullptr, &SDL_FreeSurface);
    if (source.svg) {
        // SDL_image leaks what it parsed from a document without a size; such a file is
        // refused here instead (NaturalSize has said why).
        const auto natural = NaturalSize(name);
        if (!natural) return {};
        // nanosvg keeps the aspect ratio and fits the smaller side; ask for the side that makes
        // the raster cover the whole drawn rectangle, so a stretched sprite is never blurred up.
        const bool byWidth = width / natural->x >= height / natural->y;
        const std::string doc = ReadAll(source.file);
        ++m_RasterizeCount;
        // The stream reads straight from doc without copying, so doc has to outlive the load. The
        // side passed as 0 follows from the aspect ratio.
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
        return {};
    }
    // In the software renderer's own pixel format blending takes SDL's fast path.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // The conversion runs before reset frees the old surface, so it still has its source to
        // read.
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!surface) {
            WarnOnce(name, std::string("not converted: ") + SDL_GetError());
            return {};
        }
    }
    // The image is already loaded here, so a later NaturalSize need not read the file a second
    // time.
    if (!source.svg && !source.sizeRead) {
        source.sizeRead = true;
        source.naturalSize =
            Vector2{static_cast<float>(surface->w), static_cast<float>(surface->h)};
    }
    const PixelCheck check = CheckPixels(*surface);
    // An 8 by 8 raster is just large enough to be judged, 7 by 9 is not. The colour is unpacked
    // from ARGB: 0x80102030 gives red 0x10, green 0x20, blue 0x30 and alpha 0x80.
    if (source.svg && check.uniform && surface->w * surface->h >= MinSolidPixels) {
        // A dim or a plain panel: one pixel of its colour stretches to any size.
        source.solid =
            SDL_Color{static_cast<Uint8>(check.first >> 16), static_cast<Uint8>(check.first >> 8),
                      static_cast<Uint8>(check.first), static_cast<Uint8>(check.first >> 24)};
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!surface) {
            WarnOnce(name, std::string("not made: ") + SDL_GetError());
            return {};
        }
        *static_cast<Uint32*>(surface->pixels) = check.first;
    }
    Raster raster;
    // Still true for the one-pixel surface, which has the same colour as the raster that was
    // checked.
    raster.opaque = check.opaque;
    raster.texture.reset(SDL_CreateTextureFromSurface(m_Renderer, surface.get()));
    if (!raster.texture) {
        WarnOnce(name, std::string("has no texture: ") + SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(raster.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(raster.texture.get(), SDL_ScaleModeLinear);
    return raster;
}

std::optional<Vector2> SpriteCache::NaturalSize(std::string_view name) {
    Source* source = FindSource(name);
    if (!source) return std::nullopt;
    if (!source->sizeRead) {
        // Set before reading, so a file without a usable size is read once and its empty answer is
        // kept.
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

// Unlike FindSource, a miss here logs nothing, so it suits asking for sprites that may not exist.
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
    // The budget moves to the new frame first, so the eviction after it works with the new frame
    // number.
    m_Budget.BeginFrame();
    Evict();
}

void SpriteCache::Evict() {
    EvictLeastRecentlyUsed(m_Textures, m_Bytes, m_Budget.Limit(), m_Budget.Frame());
}

// Textures handed out by Find end here, so no Picture may be kept across this call. The byte count
// returns to zero with them, and emptying m_Warned lets a sprite that is still faulty be reported
// once more.
void SpriteCache::Clear() {
    m_Textures.clear();
    m_Bytes = 0;
    m_Warned.clear();
    Index();
}

}  // namespace platform
