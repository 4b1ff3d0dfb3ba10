/*
 * Caches a collider's outlines and filters out those Box2D cannot take. The shape itself comes
 * from the subclass, and a revision counter tells the physics system when the collider was
 * switched.
 */
#include "platform/physics/collider_2d.h"

#include <box2d/box2d.h>

#include <cmath>

namespace platform {

namespace {

// Box2D welds points closer than this and cannot handle slivers; such a piece is left out.
bool IsUsable(const Collider2D::Piece& piece) {
    if (piece.size() < 3 || piece.size() > b2_maxPolygonVertices) return false;
    float twiceArea = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        const Vector2 a = piece[i];
        const Vector2 b = piece[(i + 1) % piece.size()];
        if (!std::isfinite(a.x) || !std::isfinite(a.y)) return false;
        twiceArea += a.x * b.y - a.y * b.x;
        for (size_t j = i + 1; j < piece.size(); ++j) {
            if ((piece[j] - a).Length() < b2_linearSlop) return false;
        }
    }
    // The shoelace sum is twice the signed area, so either winding passes; near-collinear points
    // give almost zero.
    return std::fabs(twiceArea) > 2 * b2_linearSlop * b2_linearSlop;
}

}  // namespace

void Collider2D::SetEnabled(bool enabled) {
    if (enabled == m_Enabled) return;
    m_Enabled = enabled;
    // Off and on between two steps leaves m_Enabled unchanged, but the count has moved by two.
    ++m_Revision;
}

const std::vector<Collider2D::Piece>& Collider2D::Pieces(Vector2 scale) const {
    if (m_PiecesBuilt && scale == m_PiecesScale && !ShapeChanged()) return m_Pieces;
    m_Pieces = BuildPieces(scale);
    std::erase_if(m_Pieces, [](const Piece& p) { return !IsUsable(p); });
    m_PiecesScale = scale;
    m_PiecesBuilt = true;
    return m_Pieces;
}

}  // namespace platform
