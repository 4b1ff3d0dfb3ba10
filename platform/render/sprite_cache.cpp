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

namespace platform {

namespace {

constexpr int MaxSidePx = 4096;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A number with an optional unit, in CSS pixels; empty for percentages and garbage.
std::optional<float> ParseLength(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || !(value > 0) || !std::isfinite(value)) return std::nullopt;
    std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) {
        unit.remove_suffix(1);
    }
    if (unit.empty() || unit == "px") return value;
    if (unit == "pt") return value * 96.0f / 72.0f;
    if (unit == "pc") return value * 16.0f;
    if (unit == "in") return value * 96.0f;
    if (unit == "cm") return value * 96.0f / 2.54f;
    if (unit == "mm") return value * 96.0f / 25.4f;
    return std::nullopt;
}

// The value of attribute `name` in the tag text, or empty.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // "stroke-width" must not count as "width".
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const char quote = tag[i];
        const size_t close = tag.find(quote, i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return tag.substr(i + 1, close - i - 1);
    }
    return std::nullopt;
}

// The size an SVG document gives itself: width and height, completed from the viewBox.
std::optional<Vector2> SvgSize(std::string_view doc) {
    size_t start = 0;
    while ((start = doc.find("<svg", start)) != std::string_view::npos) {
        const size_t next = start + 4;
        if (next < doc.size() && (std::isspace(static_cast<unsigned char>(doc[next])) ||
                                  doc[next] == '>' || doc[next] == '/')) {
            break;
        }
        start = next;
    }
    if (start == std::string_view::npos) return std::nullopt;
    const size_t end = doc.find('>', start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = doc.substr(start, end - start);

    std::optional<float> width, height, boxW, boxH;
    if (auto w = Attribute(tag, "width")) width = ParseLength(*w);
    if (auto h = Attribute(tag, "height")) height = ParseLength(*h);
    if (auto box = Attribute(tag, "viewBox")) {
        std::string text(*box);
        std::replace(text.begin(), text.end(), ',', ' ');
        std::istringstream in(text);
        float x = 0, y = 0, w = 0, h = 0;
        if (in >> x >> y >> w >> h && w > 0 && h > 0) {
            boxW = w;
            boxH = h;
        }
    }
    if (width && height) return Vector2{*width, *height};
    if (boxW && width) return Vector2{*width, *width * *boxH / *boxW};
    if (boxW && height) return Vector2{*height * *boxW / *boxH, *height};
    if (boxW) return Vector2{*boxW, *boxH};
    return std::nullopt;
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
    while (m_Bytes > m_Budget) {
        auto oldest = m_Textures.end();
        for (auto it = m_Textures.begin(); it != m_Textures.end(); ++it) {
            // What this frame handed out may still be waiting to be drawn.
            if (it->second.lastFrame >= m_Frame) continue;
            if (oldest == m_Textures.end() || it->second.lastUse < oldest->second.lastUse) {
                oldest = it;
            }
        }
        if (oldest == m_Textures.end()) return;
        m_Bytes -= oldest->second.bytes;
        m_Textures.erase(oldest);
    }
}

void SpriteCache::Clear() {
    m_Textures.clear();
    m_Bytes = 0;
    m_Warned.clear();
    Index();
}

}  // namespace platform
