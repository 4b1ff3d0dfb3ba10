#pragma once

#include <cmath>

namespace platform {

/// A point or direction in the plane, in world units unless stated otherwise.
struct Vector2 {
    float x = 0;
    float y = 0;

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2 a, Vector2 b) = default;
    /// Length of the vector.
    float Length() const { return std::sqrt(x * x + y * y); }
};

/// A position, Euler rotation in degrees, or scale; z orders sprites and cameras.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vector3 a, Vector3 b) = default;
    /// Length of the vector.
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    /// The x and y parts.
    Vector2 XY() const { return {x, y}; }
    /// (1, 1, 1), the scale of an untouched object.
    static constexpr Vector3 One() { return {1, 1, 1}; }
};

}  // namespace platform
