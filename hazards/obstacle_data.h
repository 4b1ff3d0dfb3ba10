#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Kind of an obstacle.
enum class ObstacleName : int32_t { None = 0, BlackHole = 1, Meteorite = 2, Ice = 3, Planet = 4 };
/// Size class of an obstacle.
enum class Level : int32_t { None = 0, Small = 1, Normal = 2, Super = 3 };
/// Current wave number; Waiting before the first wave.
enum class Wave : int32_t {
    Waiting = 0,
    wave_1,
    wave_2,
    wave_3,
    wave_4,
    wave_5,
    wave_6,
    wave_7,
    wave_8,
    wave_9,
    wave_10,
};

/// One wave as designers wrote it: the obstacle templates it may release (by template name; a
/// name listed twice is picked twice as often), its speed value and how many it releases.
struct ObstacleData {
    /// Names of the obstacle templates the wave picks from at random.
    std::vector<std::string> m_List;
    /// The wave speed value w: obstacles fall at 5 / w units per second, gaps grow with w.
    float m_Speed = 5;
    /// How many obstacles the wave releases.
    int32_t m_Total = 20;
};
