#pragma once

#include "platform/physics/collider_2d.h"

namespace platform {

/// A convex outline given by its points, for obstacles that a box fits badly. More than 8 points
/// are split into several fixtures; a concave outline is refused with a log line and collides
/// with nothing.
class PolygonCollider2D : public Collider2D {
public:
    /// Corners in local units, in order around the outline (either direction).
    std::vector<Vector2> points;

protected:
    std::vector<Piece> BuildPieces(Vector2 scale) const override;
    bool ShapeChanged() const override { return points != m_Built; }

private:
    mutable std::vector<Vector2> m_Refused;
    mutable std::vector<Vector2> m_Built;
};

}  // namespace platform
