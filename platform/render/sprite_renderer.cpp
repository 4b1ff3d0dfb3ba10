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

void DrawUprightPieces(SDL_Renderer* renderer, SDL_Texture* texture, SDL_Color tint, Vector3 screen,
                       float widthPx, float heightPx, const std::vector<TileRun>& across,
                       const std::vector<TileRun>& up, bool mirrorX, bool mirrorY) {
    // Upright pieces are plain scaled copies, which a software renderer draws far faster than
    // textured triangles (the scrolling space covers the whole screen every frame).
    int texW = 0, texH = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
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
            if (!mirrorX && !mirrorY) {
                SDL_RenderCopyF(renderer, texture, &src, &dst);
            } else {
                const int flip =
                    (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
                SDL_RenderCopyExF(renderer, texture, &src, &dst, 0, nullptr,
                                  static_cast<SDL_RendererFlip>(flip));
            }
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

void SpriteRenderer::Draw(DrawContext& context, const Camera& camera) {
    if (!enabled || sprite.empty() || !context.sprites || !context.renderer) return;
    const auto drawn = WorldSize(context.sprites);
    if (!drawn) return;
    const float ppu = camera.PixelsPerUnit();
    const float widthPx = drawn->x * ppu;
    const float heightPx = drawn->y * ppu;
    if (widthPx < 0.5f || heightPx < 0.5f || color.a <= 0) return;

    const Vector3 screen = camera.WorldToScreenPoint(DrawnPosition());
    // How far the sprite reaches from its centre: its half size when upright, else the half
    // diagonal. Pieces beside the screen (the space's side copies) are not drawn at all.
    const bool upright = GetTransform().RotationZ() == 0;
    const float diagonal = 0.5f * std::sqrt(widthPx * widthPx + heightPx * heightPx);
    const float reachX = upright ? widthPx / 2 : diagonal;
    const float reachY = upright ? heightPx / 2 : diagonal;
    // Less than half a pixel on screen is nothing to draw (rounding puts a neighbour there).
    constexpr float kHalfPixel = 0.5f;
    if (screen.x + reachX <= kHalfPixel || screen.y + reachY <= kHalfPixel ||
        screen.x - reachX >= context.width - kHalfPixel ||
        screen.y - reachY >= context.height - kHalfPixel) {
        return;  // wholly off screen
    }

    const Vector3 scale = GetTransform().LossyScale();
    const bool mirrorX = flipX != (scale.x < 0);
    const bool mirrorY = flipY != (scale.y < 0);
    const float angle = GetTransform().RotationZ();

    if (tiled) {
        const float repeatX = std::clamp(std::abs(tiling.x), 1e-3f, MaxTiling);
        const float repeatY = std::clamp(std::abs(tiling.y), 1e-3f, MaxTiling);
        SDL_Texture* texture =
            context.sprites->Get(sprite, static_cast<int>(std::lround(widthPx / repeatX)),
                                 static_cast<int>(std::lround(heightPx / repeatY)));
        if (texture) {
            DrawTiled(context.renderer, texture, screen, widthPx, heightPx, angle, mirrorX, mirrorY,
                      DrawnTextureOffset());
        }
        return;
    }

    SDL_Texture* texture = context.sprites->Get(sprite, static_cast<int>(std::lround(widthPx)),
                                                static_cast<int>(std::lround(heightPx)));
    if (!texture) return;
    const SDL_Color tint = color.ToSDL();
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    const SDL_FRect dst{screen.x - widthPx / 2, screen.y - heightPx / 2, widthPx, heightPx};
    const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
    // A turn about y shows as the picture seen at that angle: narrower by its cosine, and the
    // back side (mirrored) past a quarter turn. The texture keeps its upright size.
    const float turnY = GetTransform().RotationY();
    const float across = turnY == 0 ? 1 : std::cos(turnY * std::numbers::pi_v<float> / 180);
    if (angle == 0 && flip == 0 && across == 1) {
        SDL_RenderCopyF(context.renderer, texture, nullptr, &dst);
        return;
    }
    // Turned or mirrored: two textured triangles. A software renderer would otherwise build a
    // turned copy of the whole picture every frame, even of the parts off screen (a laser beam
    // crossing the screen cost 8 ms a frame that way).
    const float radians = angle * std::numbers::pi_v<float> / 180;
    const float cosA = std::cos(radians);
    const float sinA = std::sin(radians);
    m_Vertices.clear();
    for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
        const float lx = (u - 0.5f) * widthPx * across * (mirrorX ? -1.0f : 1.0f);
        const float ly = (v - 0.5f) * heightPx * (mirrorY ? -1.0f : 1.0f);
        SDL_Vertex vertex;
        vertex.position = {screen.x + lx * cosA - ly * sinA, screen.y - (lx * sinA + ly * cosA)};
        vertex.color = tint;
        vertex.tex_coord = {u, 1 - v};
        m_Vertices.push_back(vertex);
    }
    static constexpr int kQuad[] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderGeometry(context.renderer, texture, m_Vertices.data(), 4, kQuad, 6);
}

void SpriteRenderer::DrawTiled(SDL_Renderer* renderer, SDL_Texture* texture, Vector3 screen,
                               float widthPx, float heightPx, float angleDeg, bool mirrorX,
                               bool mirrorY, Vector2 offset) {
    // SDL has no repeating textures: cut the sprite where the texture wraps and draw each piece
    // with its own part of the texture.
    const auto across = TileRuns(offset.x, std::clamp(std::abs(tiling.x), 1e-3f, MaxTiling));
    const auto up = TileRuns(offset.y, std::clamp(std::abs(tiling.y), 1e-3f, MaxTiling));
    if (angleDeg == 0) {
        DrawUprightPieces(renderer, texture, color.ToSDL(), screen, widthPx, heightPx, across, up,
                          mirrorX, mirrorY);
        return;
    }
    const float radians = angleDeg * std::numbers::pi_v<float> / 180;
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
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderGeometry(renderer, texture, m_Vertices.data(), static_cast<int>(m_Vertices.size()),
                       m_Indices.data(), static_cast<int>(m_Indices.size()));
}

}  // namespace platform
