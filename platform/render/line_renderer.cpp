#include "platform/render/line_renderer.h"

#include <algorithm>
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

    // Rows across the band every few pixels, and where the end fades meet full strength. A
    // software renderer tests every pixel of a triangle's bounding box, which for a long band
    // at a slant is most of the screen: short pieces keep the boxes tight (31 ms a frame for
    // one piece at 45 degrees and 540 x 960, about 1 ms in pieces of 32 pixels).
    constexpr float kPiecePx = 32;
    constexpr int kMaxPieces = 1024;
    const float fade = std::clamp(endFade * std::abs(scale.y) * ppu, 0.0f, lengthPx / 2);
    const int pieces = std::clamp(static_cast<int>(std::ceil(lengthPx / kPiecePx)), 1, kMaxPieces);
    m_Rows.clear();
    for (int i = 0; i <= pieces; ++i) {
        m_Rows.push_back(lengthPx * static_cast<float>(i) / static_cast<float>(pieces));
    }
    if (fade > 0) m_Rows.insert(m_Rows.end(), {fade, lengthPx - fade});
    std::sort(m_Rows.begin(), m_Rows.end());
    auto strength = [&](float a) {
        return fade > 0 ? std::clamp(std::min(a, lengthPx - a) / fade, 0.0f, 1.0f) : 1.0f;
    };

    // Columns along: the stops mirrored about the centre line, from one edge to the other.
    const int stops = static_cast<int>(profile.size());
    const int columns = 2 * stops - 1;
    m_Vertices.clear();
    for (const float row : m_Rows) {
        const float a = row - lengthPx / 2;
        for (int column = 0; column < columns; ++column) {
            const int stop = std::abs(column - (stops - 1));
            const Stop& s = profile[static_cast<size_t>(stop)];
            const float side = column < stops - 1 ? -1.0f : 1.0f;
            const float b = side * std::clamp(s.offset, 0.0f, 1.0f) * halfWidthPx;
            Color c = s.color * color;
            c.a *= strength(row);
            SDL_Vertex v{};
            v.position = {centre.x + along.x * a + across.x * b,
                          centre.y + along.y * a + across.y * b};
            v.color = c.ToSDL();
            m_Vertices.push_back(v);
        }
    }
    // Pieces wholly off the screen are left out.
    const auto w = static_cast<float>(context.width);
    const auto h = static_cast<float>(context.height);
    m_Indices.clear();
    for (size_t row = 0; row + 1 < m_Rows.size(); ++row) {
        if (m_Rows[row + 1] <= m_Rows[row]) continue;
        const auto first = static_cast<int>(row) * columns;
        float minX = w, maxX = 0, minY = h, maxY = 0;
        for (int k = first; k < first + 2 * columns; ++k) {
            const SDL_FPoint p = m_Vertices[static_cast<size_t>(k)].position;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        if (maxX < 0 || maxY < 0 || minX > w || minY > h) continue;
        for (int column = 0; column + 1 < columns; ++column) {
            const int p = first + column;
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
