#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace platform {

class World;

/// What an outside test needs to find and tap things: every active object with its name, path,
/// components, text, sprite, screen rectangle in pixels and interactable flag.
class SceneDump {
public:
    /// The dump of `world` at this moment, for an output of `width` × `height` pixels.
    static nlohmann::ordered_json Make(const World& world, int width, int height);
    /// Writes the dump as JSON; false and a log line on failure.
    static bool Write(const World& world, int width, int height, const std::filesystem::path& file);
};

}  // namespace platform
