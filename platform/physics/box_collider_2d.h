#pragma once

#include "platform/physics/collider_2d.h"

namespace platform {

/// A rectangle around the object's position, turned with it and sized by its lossy scale.
class BoxCollider2D : public Collider2D {
public:
    /// Width and height in local units.
    Vector2 size{1, 1};
    /// Centre of the box from the object's position, in local units.
    Vector2 offset;

protected:
    std::vector<Piece> BuildPieces(Vector2 scale) const override;
    bool ShapeChanged() const override { return size != m_BuiltSize || offset != m_BuiltOffset; }

private:
    mutable Vector2 m_BuiltSize;
    mutable Vector2 m_BuiltOffset;
};

}  // namespace platform
