#pragma once

/// Where obstacles and fish begin their fall: a column x in [kMinX, kMaxX] world units, at
/// height kStartY above the screen. The columns stay inside the penguin's reach on every screen,
/// so whatever falls can be dodged or eaten.
struct FallColumns {
    static constexpr float kMinX = -4.5f;
    static constexpr float kMaxX = 4.6f;
    static constexpr float kStartY = 13.5f;
};
