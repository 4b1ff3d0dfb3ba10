#include "platform/ads/rewarded_ad.h"

#include "platform/ads/ad_network.h"

namespace platform {

RewardedAd::RewardedAd(AdNetwork& network, std::string unitId)
    : AdHandle(network, AdSpec{AdFormat::Rewarded, std::move(unitId)}) {}

void RewardedAd::LoadAd(const AdRequest& request) {
    m_Network.Load(Id(), request);
}

bool RewardedAd::IsLoaded() const {
    return m_Network.IsLoaded(Id());
}

void RewardedAd::Show() {
    m_Network.Show(Id());
}

void RewardedAd::Receive(const AdEvent& event) {
    switch (event.type) {
        case AdEventType::Loaded:
            return Fire(OnAdLoaded);
        case AdEventType::FailedToLoad:
            return Fire(OnAdFailedToLoad, event.message);
        case AdEventType::Opening:
            return Fire(OnAdOpening);
        case AdEventType::FailedToShow:
            return Fire(OnAdFailedToShow, event.message);
        case AdEventType::UserEarnedReward:
            return Fire(OnUserEarnedReward, event.reward);
        case AdEventType::Closed:
            return Fire(OnAdClosed);
        case AdEventType::LeavingApplication:
            return;  // not a rewarded event
    }
}

}  // namespace platform
