#pragma once

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace platform {

/// A setting's key and its default, declared once in its layer's table of keys (the engine's in
/// platform/settings/engine_settings.h, the game's in app/game_settings.h), so that code, the
/// shipped settings file and `--help` never disagree.
template <class T>
struct SettingKey {
    /// The flat key ("ads.sim.latency").
    const char* key;
    /// The value when no layer sets it.
    T fallback;
};

/// A table of declared keys with their defaults as JSON, for checks against the shipped file.
using SettingDefaults = std::vector<std::pair<const char*, nlohmann::json>>;

}  // namespace platform
