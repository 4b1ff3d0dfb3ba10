/*
 * Builds the box outline as four corners in body space and remembers the settings used.
 */
#include "platform/physics/box_collider_2d.h"

#include <cmath>

namespace platform {

std::vector<Collider2D::Piece> BoxCollider2D::BuildPieces(Vector2 scale) const {
    m_BuiltSize = size;
    m_BuiltOffset = offset;
    const Vector2 centre{offset.x * scale.x, offset.y * scale.y};
    // Absolute extents keep the corners counter-clockwise under mirroring: size 2 at scale -3
    // gives 3.
    const float hx = std::fabs(size.x * scale.x) / 2;
    const float hy = std::fabs(size.y * scale.y) / 2;
    return {{centre + Vector2{-hx, -hy}, centre + Vector2{hx, -hy}, centre + Vector2{hx, hy},
             centre + Vector2{-hx, hy}}};
}

}  // namespace platform
