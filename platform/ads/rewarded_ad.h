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

    /// The advertisement could not be shown, with the network's message.
    std::function<void(const std::string&)> OnAdFailedToShow;
    /// The player watched to the end and earned the reward.
    std::function<void(const Reward&)> OnUserEarnedReward;

    void Receive(const AdEvent& event) override;
};

}  // namespace platform
