/*
 * Turns the outline into convex pieces small enough for Box2D: the points are tested for turns in
 * both directions, scaled, and cut into a fan when there are too many. Two mutable members
 * remember the outline last built from and the one last refused.
 */
#include "platform/physics/polygon_collider_2d.h"

#include <box2d/box2d.h>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace platform {

namespace {

float Cross(Vector2 a, Vector2 b, Vector2 c) {
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// A turn of zero, from repeated points or points in one line, counts for neither side and does not
// fail the test.
bool IsConvex(const std::vector<Vector2>& p) {
    bool left = false;
    bool right = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const float turn = Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
        if (turn > 0) left = true;
        if (turn < 0) right = true;
    }
    return !(left && right);
}

}  // namespace

std::vector<Collider2D::Piece> PolygonCollider2D::BuildPieces(Vector2 scale) const {
    // Noted before the check, so that ShapeChanged turns false for a refused outline too.
    m_Built = points;
    if (points.size() < 3 || !IsConvex(points)) {
        // Once per outline: the physics system asks again at every step.
        if (points != m_Refused) {
            m_Refused = points;
            Log::Warning("PolygonCollider2D on " + Object().Path() +
                         ": the outline is not convex (or has under 3 points); it collides with "
                         "nothing");
        }
        return {};
    }
    m_Refused.clear();
    std::vector<Vector2> scaled;
    for (Vector2 p : points) scaled.push_back({p.x * scale.x, p.y * scale.y});
    if (scaled.size() <= b2_maxPolygonVertices) return {scaled};
    // A fan from the first point: each blade is convex because the outline is.
    std::vector<Piece> pieces;
    constexpr size_t step = b2_maxPolygonVertices - 2;
    // With a limit of 8, ten points give the pieces 0,1..7 and 0,7,8,9: neighbours share the edge
    // from point 0 to point 7.
    for (size_t first = 1; first + 1 < scaled.size(); first += step) {
        Piece piece{scaled[0]};
        for (size_t i = first; i < scaled.size() && i <= first + step; ++i)
            piece.push_back(scaled[i]);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace platform
