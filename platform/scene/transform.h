#pragma once

#include <string>
#include <vector>

#include "platform/scene/vector3.h"

namespace platform {

class GameObject;

/// Place of an object in the scene: local position, Euler rotation in degrees and scale, relative
/// to its parent. The world transform is a 2D affine one: only the rotation about z turns things.
class Transform {
public:
    /// Made by its GameObject only.
    explicit Transform(GameObject& owner) : m_Object(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    /// The object this transform belongs to.
    GameObject& Object() const { return m_Object; }
    /// The parent, or null for a root.
    Transform* Parent() const { return m_Parent; }
    /// The children in order; owned by their objects' parent object.
    const std::vector<Transform*>& Children() const { return m_Children; }
    /// Child `index`, or null when out of range.
    Transform* Child(size_t index) const {
        return index < m_Children.size() ? m_Children[index] : nullptr;
    }
    /// The first direct child with this name, or null.
    Transform* Find(const std::string& name) const;

    /// Position relative to the parent, in world units.
    Vector3 localPosition;
    /// Rotation relative to the parent, Euler angles in degrees.
    Vector3 localEulerAngles;
    /// Scale relative to the parent.
    Vector3 localScale = Vector3::One();

    /// Position in the world.
    Vector3 Position() const;
    /// Moves the object so that its world position becomes `position`.
    void SetPosition(Vector3 position);
    /// Rotation about z in the world, in degrees.
    float RotationZ() const;
    /// Turn about y in the world, degrees (local y angles summed up the parents).
    float RotationY() const;
    /// Product of the scales up to the root.
    Vector3 LossyScale() const;
    /// Converts a local point to world space.
    Vector3 TransformPoint(Vector3 local) const;
    /// Converts a world point to this transform's local space.
    Vector3 InverseTransformPoint(Vector3 world) const;

private:
    friend class GameObject;
    friend class World;

    GameObject& m_Object;
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
};

}  // namespace platform
