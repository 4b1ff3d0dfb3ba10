#pragma once

#include <cstdint>

#include "platform/settings/setting_key.h"

/// The game's own settings (the engine's are in platform/settings/engine_settings.h).
namespace game_settings {

using platform::SettingKey;

inline constexpr SettingKey<const char*> kAppId{"app.id", "com.starfloe.game"};
inline constexpr SettingKey<int64_t> kFrameRate{"frame_rate", 60};
/// A fixed wall clock for tests and QA ("2026-12-22 19:30:05"); empty: the real clock.
inline constexpr SettingKey<const char*> kClockStart{"clock.start", ""};
inline constexpr SettingKey<const char*> kFontRegular{
    "font.regular", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
inline constexpr SettingKey<const char*> kFontBold{
    "font.bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
/// QA only: hits are ignored.
inline constexpr SettingKey<bool> kUntouchable{"qa.untouchable", false};
/// QA only: at this many seconds of game time the game stops dead, as a kill -9 or a flat
/// battery would (nothing is saved on the way out); 0 for never.
inline constexpr SettingKey<double> kKillAfter{"qa.kill_after", 0.0};
inline constexpr SettingKey<const char*> kServerBaseUrl{"server.base_url", "http://127.0.0.1:8080"};
inline constexpr SettingKey<const char*> kStorePage{"links.store_page",
                                                    "market://details?id=com.starfloe.game"};
inline constexpr SettingKey<const char*> kPrivacyPolicy{"links.privacy_policy",
                                                        "https://starfloe.example/privacy"};
// The ad network's public test ids.
inline constexpr SettingKey<const char*> kAdsAppId{"ads.app_id",
                                                   "ca-app-pub-3940256099942544~3347511713"};
inline constexpr SettingKey<const char*> kAdsBannerId{"ads.banner_id",
                                                      "ca-app-pub-3940256099942544/6300978111"};
inline constexpr SettingKey<const char*> kAdsInterstitialId{
    "ads.interstitial_id", "ca-app-pub-3940256099942544/1033173712"};
inline constexpr SettingKey<const char*> kAdsRewardedId{"ads.rewarded_id",
                                                        "ca-app-pub-3940256099942544/5224354917"};

/// Every game key and its default.
inline platform::SettingDefaults All() {
    platform::SettingDefaults all;
    auto add = [&all](const auto& key) { all.emplace_back(key.key, key.fallback); };
    add(kAppId), add(kFrameRate), add(kClockStart), add(kFontRegular), add(kFontBold);
    add(kUntouchable), add(kKillAfter), add(kServerBaseUrl), add(kStorePage), add(kPrivacyPolicy);
    add(kAdsAppId), add(kAdsBannerId), add(kAdsInterstitialId), add(kAdsRewardedId);
    return all;
}

}  // namespace game_settings
