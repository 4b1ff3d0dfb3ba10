#pragma once

#include <functional>
#include <string>

#include "platform/ads/ad_handle.h"

namespace platform {

/// A full-screen advertisement watched for a reward: load it, show it once it has loaded. The
/// reward is reported (OnUserEarnedReward) before the close (OnAdClosed), and only when the
/// advertisement was watched to the end. Events come from the network's frame update on the
/// main thread.
class RewardedAd : public AdHandle {
public:
    /// A rewarded advertisement of `unitId`, not loaded yet.
    RewardedAd(AdNetwork& network, std::string unitId);

    /// Loads the advertisement.
    void LoadAd(const AdRequest& request);
    /// True once loaded and until shown.
    bool IsLoaded() const;
    /// Shows the loaded advertisement full screen; OnAdFailedToShow when it cannot.
    void Show();

    /// The advertisement has loaded.
    std::function<void()> OnAdLoaded;
    /// The load failed, with the network's message.
    std::function<void(const std::string&)> OnAdFailedToLoad;
    /// The advertisement is now on screen.
    std::function<void()> OnAdOpening;
    /// The advertisement could not be shown, with the network's message.
    std::function<void(const std::string&)> OnAdFailedToShow;
    /// The player watched to the end and earned the reward.
    std::function<void(const Reward&)> OnUserEarnedReward;
    /// The player closed the advertisement.
    std::function<void()> OnAdClosed;

    void Receive(const AdEvent& event) override;
};

}  // namespace platform
