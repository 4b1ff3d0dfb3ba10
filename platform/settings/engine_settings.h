#pragma once

#include <cstdint>

#include "platform/settings/setting_key.h"

/// The engine's settings: the simulated advertising network and store, and the HTTP client.
namespace platform::engine_settings {

// The simulated advertising network (see SimulatedAdNetwork).
inline constexpr SettingKey<double> kAdsLatency{"ads.sim.latency", 0.5};
inline constexpr SettingKey<bool> kAdsFill{"ads.sim.fill", true};
inline constexpr SettingKey<const char*> kAdsLoadError{"ads.sim.load_error", ""};
inline constexpr SettingKey<const char*> kAdsShowError{"ads.sim.show_error", ""};
inline constexpr SettingKey<double> kAdsDuration{"ads.sim.duration", 5};
inline constexpr SettingKey<const char*> kAdsViewer{"ads.sim.viewer", "auto"};
inline constexpr SettingKey<double> kAdsCloseAfter{"ads.sim.close_after", 1};
inline constexpr SettingKey<double> kAdsRewardAmount{"ads.sim.reward_amount", 10};
inline constexpr SettingKey<const char*> kAdsRewardType{"ads.sim.reward_type", "coins"};

// The simulated store (see SimulatedStore).
inline constexpr SettingKey<const char*> kStoreInit{"store.sim.init", "ok"};
inline constexpr SettingKey<double> kStoreLatency{"store.sim.latency", 0.5};
inline constexpr SettingKey<const char*> kStoreOutcome{"store.sim.outcome", "manual"};
inline constexpr SettingKey<double> kStoreDelay{"store.sim.delay", 1.0};

// The HTTP client.
inline constexpr SettingKey<double> kNetTimeoutSeconds{"net.timeout_seconds", 10};

/// Every engine key and its default.
inline SettingDefaults All() {
    SettingDefaults all;
    auto add = [&all](const auto& key) { all.emplace_back(key.key, key.fallback); };
    add(kAdsLatency), add(kAdsFill), add(kAdsLoadError), add(kAdsShowError), add(kAdsDuration);
    add(kAdsViewer), add(kAdsCloseAfter), add(kAdsRewardAmount), add(kAdsRewardType);
    add(kStoreInit), add(kStoreLatency), add(kStoreOutcome), add(kStoreDelay);
    add(kNetTimeoutSeconds);
    return all;
}

}  // namespace platform::engine_settings
