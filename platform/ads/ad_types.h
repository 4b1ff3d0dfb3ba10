#pragma once

#include <string>

namespace platform {

/// A load request with no targeting and no extra parameters: the only kind the game makes.
struct AdRequest {};

/// Banner sizes; the network picks the height that suits the screen.
enum class AdSize {
    /// As wide as the screen.
    SmartBanner,
};

/// Where a banner sits on the screen.
enum class AdPosition {
    Top,
    Bottom,
};

/// What a rewarded advertisement pays: the network's amount and its reward type text.
struct Reward {
    /// The amount configured on the network for the unit.
    double amount = 0;
    /// The reward type configured on the network (e.g. "coins").
    std::string type;
};

/// The three kinds of advertisement.
enum class AdFormat {
    Banner,
    Interstitial,
    Rewarded,
};

/// What a handle asks the network for when it is created.
struct AdDef {
    /// The kind of advertisement.
    AdFormat format = AdFormat::Banner;
    /// The ad network's unit id ("ca-app-pub-…/…").
    std::string unitId;
    /// Banners only.
    AdSize size = AdSize::SmartBanner;
    /// Banners only.
    AdPosition position = AdPosition::Bottom;
};

/// The events a network reports about one advertisement.
enum class AdEventType {
    Loaded,
    FailedToLoad,
    Opening,
    FailedToShow,
    UserEarnedReward,
    Closed,
    LeavingApplication,
};

/// One event; `message` for the failures, `reward` for the earned reward.
struct AdEvent {
    /// What happened.
    AdEventType type = AdEventType::Loaded;
    /// The network's message of a failure.
    std::string message;
    /// The reward earned.
    Reward reward;
};

}  // namespace platform
