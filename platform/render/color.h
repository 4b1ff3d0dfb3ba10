#pragma once

#include <SDL.h>

#include <algorithm>

namespace platform {

/// A colour with alpha, each part 0 to 1.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    friend bool operator==(Color, Color) = default;
    /// This colour with another alpha.
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    /// Component-wise product (a tint applied to a tint).
    Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    /// As SDL's 8-bit colour.
    SDL_Color ToSDL() const {
        auto c = [](float v) {
            return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        return {c(r), c(g), c(b), c(a)};
    }
    /// From 8-bit parts, e.g. FromRGBA8(255, 200, 40).
    static constexpr Color FromRGBA8(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Clear() { return {1, 1, 1, 0}; }
};

}  // namespace platform
