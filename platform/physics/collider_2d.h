#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/vector3.h"

namespace platform {

/// The base of the shapes the physics system turns into Box2D fixtures on their object's body.
/// A trigger reports OnTriggerContact, a solid one OnCollision, to every component of both objects.
class Collider2D : public Component {
public:
    /// A convex outline of at most 8 points in the body's frame (world units, scale applied).
    using Piece = std::vector<Vector2>;

    /// True makes a sensor: it reports overlaps and pushes nothing.
    bool isTrigger = false;

    /// Turns the collider off or on; an off collider keeps no fixture and reports nothing.
    /// Turning it off and on between two physics steps still counts as a fresh contact.
    void SetEnabled(bool enabled);
    /// True while the collider takes part in physics.
    bool IsEnabled() const { return m_Enabled; }

    /// The outlines for the object's lossy `scale`; empty when the shape cannot be used. Kept
    /// until the scale or the shape changes, as the physics system asks at every step.
    const std::vector<Piece>& Pieces(Vector2 scale) const;

protected:
    /// The shape's outlines before validation; subclasses log their own refusals.
    virtual std::vector<Piece> BuildPieces(Vector2 scale) const = 0;
    /// True when the shape's settings differ from those of the last BuildPieces.
    virtual bool ShapeChanged() const = 0;

private:
    friend class PhysicsSystem;

    bool m_Enabled = true;
    unsigned m_Revision = 0;
    mutable std::vector<Piece> m_Pieces;
    mutable Vector2 m_PiecesScale;
    mutable bool m_PiecesBuilt = false;
};

}  // namespace platform
