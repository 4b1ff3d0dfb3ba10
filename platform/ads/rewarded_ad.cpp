/*
 * Registers a rewarded advertisement and adds the show failure and the reward to the shared
 * events.
 */
#include "platform/ads/rewarded_ad.h"

#include "platform/ads/ad_network.h"

namespace platform {

RewardedAd::RewardedAd(AdNetwork& network, std::string unitId)
    : AdHandle(network, AdDef{AdFormat::Rewarded, std::move(unitId)}) {}

void RewardedAd::Receive(const AdEvent& event) {
    // After a shared callback this object may be gone, so nothing may follow.
    if (ReceiveShared(event)) return;
    if (event.type == AdEventType::FailedToShow) Fire(OnAdFailedToShow, event.message);
    if (event.type == AdEventType::UserEarnedReward) Fire(OnUserEarnedReward, event.reward);
}

}  // namespace platform
