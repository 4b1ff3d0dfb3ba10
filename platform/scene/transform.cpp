/*
 * Converts points, angles and scales between local and world space by recursing up the parent
 * chain, which ends at a root with a null parent. Nothing is cached, so a changed local value
 * counts at the next call.
 */
#include "platform/scene/transform.h"

#include <cmath>
#include <numbers>

#include "platform/scene/game_object.h"

namespace platform {

namespace {

// Counterclockwise in the xy plane, z untouched: (1, 0) turned by 90 degrees gives (0, 1).
Vector3 Rotate(Vector3 v, float degrees) {
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

Transform* Transform::Find(const std::string& name) const {
    for (Transform* child : m_Children) {
        if (child->Object().Name() == name) return child;
    }
    return nullptr;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then turn, then move: (1, 0) with scale 2, 90 degrees and position (5, 0) becomes (5,
    // 2).
    Vector3 p{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    p = Rotate(p, localEulerAngles.z) + localPosition;
    return m_Parent ? m_Parent->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse, outermost parent first. An axis with zero scale has no
    // inverse and yields 0.
    Vector3 p = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
    p = Rotate(p - localPosition, -localEulerAngles.z);
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(p.x, localScale.x), safeDiv(p.y, localScale.y), safeDiv(p.z, localScale.z)};
}

Vector3 Transform::Position() const {
    return m_Parent ? m_Parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 position) {
    localPosition = m_Parent ? m_Parent->InverseTransformPoint(position) : position;
}

float Transform::RotationZ() const {
    return localEulerAngles.z + (m_Parent ? m_Parent->RotationZ() : 0.0f);
}

float Transform::RotationY() const {
    return localEulerAngles.y + (m_Parent ? m_Parent->RotationY() : 0.0f);
}

Vector3 Transform::LossyScale() const {
    if (!m_Parent) return localScale;
    const Vector3 p = m_Parent->LossyScale();
    return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

}  // namespace platform
