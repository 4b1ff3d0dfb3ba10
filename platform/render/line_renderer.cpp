#include "platform/render/line_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

void LineRenderer::DrawLayer(DrawContext& context) {
    if (!enabled || profile.size() < 2 || color.a <= 0 || !context.renderer) return;
    const Camera* camera = Camera::Main(GetWorld());
    if (!camera) return;
    const Transform& t = GetTransform();
    const Vector3 scale = t.LossyScale();
    const float ppu = camera->PixelsPerUnit();
    const float halfWidthPx = std::abs(width * scale.x) * ppu / 2;
    const float lengthPx = std::abs(length * scale.y) * ppu;
    if (halfWidthPx < 0.05f || lengthPx < 0.5f) return;

    const Vector3 centre = camera->WorldToScreenPoint(t.Position());
    const float radians = t.RotationZ() * std::numbers::pi_v<float> / 180;
    // Along the band and across it, in screen pixels (y down).
    const Vector2 along{-std::sin(radians), -std::cos(radians)};
    const Vector2 across{std::cos(radians), -std::sin(radians)};

    // Rows along the band: the two ends and, with a fade, where it reaches full strength.
    const float fade = std::clamp(endFade * std::abs(scale.y) * ppu, 0.0f, lengthPx / 2);
    std::array<float, 4> rowAt{0, fade, lengthPx - fade, lengthPx};
    std::array<float, 4> rowAlpha{fade > 0 ? 0.0f : 1.0f, 1, 1, fade > 0 ? 0.0f : 1.0f};

    // Columns across: the stops mirrored about the centre line, from one edge to the other.
    const int stops = static_cast<int>(profile.size());
    const int columns = 2 * stops - 1;
    m_Vertices.clear();
    for (int row = 0; row < 4; ++row) {
        const float a = rowAt[static_cast<size_t>(row)] - lengthPx / 2;
        for (int column = 0; column < columns; ++column) {
            const int stop = std::abs(column - (stops - 1));
            const Stop& s = profile[static_cast<size_t>(stop)];
            const float side = column < stops - 1 ? -1.0f : 1.0f;
            const float b = side * std::clamp(s.offset, 0.0f, 1.0f) * halfWidthPx;
            Color c = s.color * color;
            c.a *= rowAlpha[static_cast<size_t>(row)];
            SDL_Vertex v{};
            v.position = {centre.x + along.x * a + across.x * b,
                          centre.y + along.y * a + across.y * b};
            v.color = c.ToSDL();
            m_Vertices.push_back(v);
        }
    }
    m_Indices.clear();
    for (int row = 0; row < 3; ++row) {
        if (rowAt[static_cast<size_t>(row + 1)] <= rowAt[static_cast<size_t>(row)]) continue;
        for (int column = 0; column + 1 < columns; ++column) {
            const int p = row * columns + column;
            const int q = p + columns;
            m_Indices.insert(m_Indices.end(), {p, p + 1, q + 1, p, q + 1, q});
        }
    }
    if (m_Indices.empty()) return;
    SDL_SetRenderDrawBlendMode(context.renderer,
                               additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(context.renderer, nullptr, m_Vertices.data(),
                       static_cast<int>(m_Vertices.size()), m_Indices.data(),
                       static_cast<int>(m_Indices.size()));
    SDL_SetRenderDrawBlendMode(context.renderer, SDL_BLENDMODE_BLEND);
}

}  // namespace platform
