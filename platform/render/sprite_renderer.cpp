#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/camera.h"
#include "platform/render/draw_context.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_cache.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

namespace {

constexpr float MaxTiling = 64;

// One run of a tiled axis inside a single copy of the texture: from `from` to `to` across the
// sprite (0..1), showing the texture from `texFrom` to `texTo` (0..1).
struct TileRun {
    float from, to, texFrom, texTo;
};

std::vector<TileRun> TileRuns(float offset, float repeats) {
    std::vector<TileRun> runs;
    const double start = offset;
    const double end = start + repeats;
    double a = start;
    while (a < end) {
        const double cell = std::floor(a);
        const double b = std::min(end, cell + 1);
        // Rounding can leave slivers next to a tile edge; they would only cost triangles.
        if (b - a > 1e-6) {
            runs.push_back({static_cast<float>((a - start) / repeats),
                            static_cast<float>((b - start) / repeats), static_cast<float>(a - cell),
                            static_cast<float>(b - cell)});
        }
        a = b;
    }
    return runs;
}

void DrawUprightPieces(DrawContext& context, SDL_Texture* texture, bool opaque, SDL_Color tint,
                       Vector3 screen, float widthPx, float heightPx,
                       const std::vector<TileRun>& across, const std::vector<TileRun>& up,
                       bool mirrorX, bool mirrorY) {
    // Upright pieces are plain scaled copies, which a software renderer draws far faster than
    // textured triangles (the scrolling space covers the whole screen every frame).
    int texW = 0, texH = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
    const float left = screen.x - widthPx / 2;
    const float bottom = screen.y + heightPx / 2;
    for (const TileRun& x : across) {
        const int srcX0 = static_cast<int>(std::lround(x.texFrom * texW));
        const int srcX1 = static_cast<int>(std::lround(x.texTo * texW));
        for (const TileRun& y : up) {
            // Texture rows run downwards, v runs up.
            const int srcY0 = static_cast<int>(std::lround((1 - y.texTo) * texH));
            const int srcY1 = static_cast<int>(std::lround((1 - y.texFrom) * texH));
            if (srcX1 <= srcX0 || srcY1 <= srcY0) continue;
            const SDL_Rect src{srcX0, srcY0, srcX1 - srcX0, srcY1 - srcY0};
            // A mirrored sprite shows each piece at the mirrored place, itself mirrored; copies
            // fill to the last pixel, where triangles leave the far edge open.
            // Edges land on whole pixels, shared by neighbours, so no gap opens between pieces.
            const float u0 = mirrorX ? 1 - x.to : x.from;
            const float u1 = mirrorX ? 1 - x.from : x.to;
            const float v0 = mirrorY ? 1 - y.to : y.from;
            const float v1 = mirrorY ? 1 - y.from : y.to;
            const float x0 = std::round(left + u0 * widthPx);
            const float x1 = std::round(left + u1 * widthPx);
            const float y0 = std::round(bottom - v1 * heightPx);
            const float y1 = std::round(bottom - v0 * heightPx);
            if (x1 <= x0 || y1 <= y0) continue;
            const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
            const int flip =
                (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
            context.Copy(texture, &src, dst, tint, opaque, static_cast<SDL_RendererFlip>(flip));
        }
    }
}

}  // namespace

void SpriteRenderer::OnCreate() {
    if (auto* render = GetWorld().GetSystem<RenderSystem>()) {
        m_CreationOrder = render->NextCreationOrder();
    }
}

std::optional<Vector2> SpriteRenderer::WorldSize(SpriteCache* sprites) const {
    Vector2 base;
    if (size) {
        base = *size;
    } else if (sprites && !sprite.empty()) {
        const auto natural = sprites->NaturalSize(sprite);
        if (!natural) return std::nullopt;
        base = *natural * (1 / PixelsPerUnit);
    } else {
        return std::nullopt;
    }
    const Vector3 scale = GetTransform().LossyScale();
    return Vector2{std::abs(base.x * scale.x), std::abs(base.y * scale.y)};
}

void SpriteRenderer::BeginStep() {
    m_StepFrom = GetTransform().Position();
    m_OffsetFrom = textureOffset;
    m_InStep = true;
}

void SpriteRenderer::EndStep() {
    if (!m_InStep) return;
    m_InStep = false;
    m_StepTo = GetTransform().Position();
    m_OffsetTo = textureOffset;
    m_Stepped = true;
}

namespace {
// A step that moves a sprite farther than this placed it (a pool's release, a revival); it
// is drawn where it landed rather than streaked across the screen.
constexpr float kMaxStepMove = 1;
}  // namespace

Vector3 SpriteRenderer::DrawnPosition() const {
    const Vector3 now = GetTransform().Position();
    // Moved since the step (a tween, a frame hook): drawn as it stands.
    if (!m_Stepped || !(now == m_StepTo)) return now;
    const Vector3 move = m_StepTo - m_StepFrom;
    if (std::abs(move.x) > kMaxStepMove || std::abs(move.y) > kMaxStepMove) return now;
    const auto alpha = static_cast<float>(GetWorld().PhysicsAlpha());
    return m_StepFrom + move * alpha;
}

Vector2 SpriteRenderer::DrawnTextureOffset() const {
    if (!m_Stepped || !(textureOffset == m_OffsetTo)) return textureOffset;
    // The offset wraps, so the short way round is the way it went.
    Vector2 move = m_OffsetTo - m_OffsetFrom;
    move = {move.x - std::round(move.x), move.y - std::round(move.y)};
    const auto alpha = static_cast<float>(GetWorld().PhysicsAlpha());
    return m_OffsetTo - move * (1 - alpha);
}

SpriteRenderer::Bounds SpriteRenderer::GetBounds(SpriteCache* sprites) const {
    Bounds bounds;
    bounds.center = DrawnPosition().XY();
    const auto drawn = WorldSize(sprites);
    if (!drawn) return bounds;
    const float angle = GetTransform().RotationZ() * std::numbers::pi_v<float> / 180;
    const float c = std::abs(std::cos(angle));
    const float s = std::abs(std::sin(angle));
    const float hx = drawn->x / 2;
    const float hy = drawn->y / 2;
    bounds.extents = {c * hx + s * hy, s * hx + c * hy};
    return bounds;
}

std::optional<SpriteRenderer::Placement> SpriteRenderer::Place(const DrawContext& context,
                                                               const Camera& camera) const {
    if (!enabled || sprite.empty() || !context.sprites || !context.renderer) return std::nullopt;
    const auto drawn = WorldSize(context.sprites);
    if (!drawn) return std::nullopt;
    Placement at;
    const float ppu = camera.PixelsPerUnit();
    at.widthPx = drawn->x * ppu;
    at.heightPx = drawn->y * ppu;
    if (at.widthPx < 0.5f || at.heightPx < 0.5f || color.a <= 0) return std::nullopt;

    at.screen = camera.WorldToScreenPoint(DrawnPosition());
    at.angle = GetTransform().RotationZ();
    // How far the sprite reaches from its centre: its half size when upright, else the half
    // diagonal. Pieces beside the screen (the space's side copies) are not drawn at all.
    const bool upright = at.angle == 0;
    const float diagonal = 0.5f * std::sqrt(at.widthPx * at.widthPx + at.heightPx * at.heightPx);
    const float reachX = upright ? at.widthPx / 2 : diagonal;
    const float reachY = upright ? at.heightPx / 2 : diagonal;
    // Less than half a pixel on screen is nothing to draw (rounding puts a neighbour there).
    constexpr float kHalfPixel = 0.5f;
    if (at.screen.x + reachX <= kHalfPixel || at.screen.y + reachY <= kHalfPixel ||
        at.screen.x - reachX >= context.width - kHalfPixel ||
        at.screen.y - reachY >= context.height - kHalfPixel) {
        return std::nullopt;  // wholly off screen
    }

    const Vector3 scale = GetTransform().LossyScale();
    at.mirrorX = flipX != (scale.x < 0);
    at.mirrorY = flipY != (scale.y < 0);
    // A turn about y shows as the picture seen at that angle: narrower by its cosine, and the
    // back side (mirrored) past a quarter turn. The texture keeps its upright size.
    const float turnY = GetTransform().RotationY();
    at.across = turnY == 0 ? 1 : std::cos(turnY * std::numbers::pi_v<float> / 180);
    if (tiled) {
        const float repeatX = std::clamp(std::abs(tiling.x), 1e-3f, MaxTiling);
        const float repeatY = std::clamp(std::abs(tiling.y), 1e-3f, MaxTiling);
        at.rasterW = static_cast<int>(std::lround(at.widthPx / repeatX));
        at.rasterH = static_cast<int>(std::lround(at.heightPx / repeatY));
    } else {
        at.rasterW = static_cast<int>(std::lround(at.widthPx));
        at.rasterH = static_cast<int>(std::lround(at.heightPx));
    }
    return at;
}

namespace {

// A sprite whose drawn size has stood this many frames is rasterized at that size exactly.
constexpr int kSettledFrames = 30;

// The next size up on a ladder of eighths of an octave (about 9 % apart), where a growing or
// pulsing sprite finds rasters already made instead of making one a frame.
int Rung(int px) {
    const double rung = std::ceil(std::log2(std::max(px, 1)) * 8) / 8;
    return std::max(px, static_cast<int>(std::ceil(std::exp2(rung) - 1e-3)));
}

}  // namespace

std::pair<int, int> SpriteRenderer::RasterSize(const SpriteCache& sprites,
                                               const Placement& at) const {
    if (m_DrawnW == 0 || m_SteadyFrames >= kSettledFrames ||
        sprites.IsReady(sprite, at.rasterW, at.rasterH)) {
        return {at.rasterW, at.rasterH};
    }
    return {Rung(at.rasterW), Rung(at.rasterH)};
}

void SpriteRenderer::NoteDrawnSize(const Placement& at) {
    if (at.rasterW == m_DrawnW && at.rasterH == m_DrawnH) {
        m_SteadyFrames = std::min(m_SteadyFrames + 1, kSettledFrames);
        return;
    }
    // The first size drawn is taken as it is; a size that changes is animating.
    m_SteadyFrames = m_DrawnW == 0 ? kSettledFrames : 0;
    m_DrawnW = at.rasterW;
    m_DrawnH = at.rasterH;
}

bool SpriteRenderer::HidesOutput(DrawContext& context, const Camera& camera) const {
    // The cheap refusals first: most sprites are small, turned or see-through.
    if (color.ToSDL().a != 255 || GetTransform().RotationZ() != 0) return false;
    const auto at = Place(context, camera);
    if (!at || at->across != 1) return false;
    SDL_FRect dst{at->screen.x - at->widthPx / 2, at->screen.y - at->heightPx / 2, at->widthPx,
                  at->heightPx};
    if (tiled) {
        // The pieces' edges land on whole pixels.
        const float x0 = std::round(dst.x), y0 = std::round(dst.y);
        dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
    }
    if (!context.CoversOutput(dst)) return false;
    const auto [w, h] = RasterSize(*context.sprites, *at);
    return context.sprites->Find(sprite, w, h).opaque;
}

void SpriteRenderer::Draw(DrawContext& context, const Camera& camera) {
    const auto at = Place(context, camera);
    if (!at) return;
    NoteDrawnSize(*at);
    const auto [rasterW, rasterH] = RasterSize(*context.sprites, *at);
    const SpriteCache::Picture picture = context.sprites->Find(sprite, rasterW, rasterH);
    SDL_Texture* texture = picture.texture;
    if (!texture) return;
    if (tiled) {
        DrawTiled(context, picture, *at, DrawnTextureOffset());
        return;
    }
    const float widthPx = at->widthPx, heightPx = at->heightPx;
    const Vector3 screen = at->screen;
    const SDL_Color tint = color.ToSDL();
    const SDL_FRect dst{screen.x - widthPx / 2, screen.y - heightPx / 2, widthPx, heightPx};
    const bool mirrorX = at->mirrorX, mirrorY = at->mirrorY;
    if (at->angle == 0 && !mirrorX && !mirrorY && at->across == 1) {
        context.Copy(texture, nullptr, dst, tint, picture.opaque);
        return;
    }
    // Turned or mirrored: two textured triangles. A software renderer would otherwise build a
    // turned copy of the whole picture every frame, even of the parts off screen (a laser beam
    // crossing the screen cost 8 ms a frame that way).
    const float radians = at->angle * std::numbers::pi_v<float> / 180;
    const float cosA = std::cos(radians);
    const float sinA = std::sin(radians);
    m_Vertices.clear();
    for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
        const float lx = (u - 0.5f) * widthPx * at->across * (mirrorX ? -1.0f : 1.0f);
        const float ly = (v - 0.5f) * heightPx * (mirrorY ? -1.0f : 1.0f);
        SDL_Vertex vertex;
        vertex.position = {screen.x + lx * cosA - ly * sinA, screen.y - (lx * sinA + ly * cosA)};
        vertex.color = tint;
        vertex.tex_coord = {u, 1 - v};
        m_Vertices.push_back(vertex);
    }
    static constexpr int kQuad[] = {0, 1, 2, 0, 2, 3};
    context.Geometry(texture, m_Vertices.data(), 4, kQuad, 6);
}

void SpriteRenderer::DrawTiled(DrawContext& context, const SpriteCache::Picture& picture,
                               const Placement& at, Vector2 offset) {
    // SDL has no repeating textures: cut the sprite where the texture wraps and draw each piece
    // with its own part of the texture.
    const auto across = TileRuns(offset.x, std::clamp(std::abs(tiling.x), 1e-3f, MaxTiling));
    const auto up = TileRuns(offset.y, std::clamp(std::abs(tiling.y), 1e-3f, MaxTiling));
    const Vector3 screen = at.screen;
    const float widthPx = at.widthPx, heightPx = at.heightPx;
    const bool mirrorX = at.mirrorX, mirrorY = at.mirrorY;
    if (at.angle == 0) {
        DrawUprightPieces(context, picture.texture, picture.opaque, color.ToSDL(), screen, widthPx,
                          heightPx, across, up, mirrorX, mirrorY);
        return;
    }
    const float radians = at.angle * std::numbers::pi_v<float> / 180;
    const float cosA = std::cos(radians);
    const float sinA = std::sin(radians);
    const SDL_Color tint = color.ToSDL();
    auto corner = [&](float u, float v, float texU, float texV) {
        const float lx = (u - 0.5f) * widthPx * (mirrorX ? -1.0f : 1.0f);
        const float ly = (v - 0.5f) * heightPx * (mirrorY ? -1.0f : 1.0f);
        SDL_Vertex vertex;
        vertex.position = {screen.x + lx * cosA - ly * sinA, screen.y - (lx * sinA + ly * cosA)};
        vertex.color = tint;
        vertex.tex_coord = {texU, 1 - texV};  // texture rows run downwards
        return vertex;
    };
    m_Vertices.clear();
    m_Indices.clear();
    for (const TileRun& x : across) {
        for (const TileRun& y : up) {
            const int first = static_cast<int>(m_Vertices.size());
            m_Vertices.push_back(corner(x.from, y.from, x.texFrom, y.texFrom));
            m_Vertices.push_back(corner(x.to, y.from, x.texTo, y.texFrom));
            m_Vertices.push_back(corner(x.to, y.to, x.texTo, y.texTo));
            m_Vertices.push_back(corner(x.from, y.to, x.texFrom, y.texTo));
            for (int i : {0, 1, 2, 0, 2, 3}) m_Indices.push_back(first + i);
        }
    }
    context.Geometry(picture.texture, m_Vertices.data(), static_cast<int>(m_Vertices.size()),
                     m_Indices.data(), static_cast<int>(m_Indices.size()));
}

}  // namespace platform
