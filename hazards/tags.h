#pragma once

/// Tag names of the run scene.
struct Tags {
    static constexpr const char* obstacle = "obstacle";
    static constexpr const char* shell = "shell";
    static constexpr const char* diamond = "diamond";
    static constexpr const char* star = "star";
    /// Tags the hazards and pickups compare that have no constant of their own.
    static constexpr const char* player = "Player";
    static constexpr const char* boundary = "Boundary";
    static constexpr const char* fish = "Fish";
};
