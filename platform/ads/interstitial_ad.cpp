#include "platform/ads/interstitial_ad.h"

#include "platform/ads/ad_network.h"

namespace platform {

InterstitialAd::InterstitialAd(AdNetwork& network, std::string unitId)
    : AdHandle(network, AdSpec{AdFormat::Interstitial, std::move(unitId)}) {}

void InterstitialAd::LoadAd(const AdRequest& request) {
    m_Network.Load(Id(), request);
}

bool InterstitialAd::IsLoaded() const {
    return m_Network.IsLoaded(Id());
}

void InterstitialAd::Show() {
    m_Network.Show(Id());
}

void InterstitialAd::Destroy() {
    m_Network.Destroy(Id());
}

void InterstitialAd::Receive(const AdEvent& event) {
    switch (event.type) {
        case AdEventType::Loaded:
            return Fire(OnAdLoaded);
        case AdEventType::FailedToLoad:
            return Fire(OnAdFailedToLoad, event.message);
        case AdEventType::Opening:
            return Fire(OnAdOpening);
        case AdEventType::Closed:
            return Fire(OnAdClosed);
        case AdEventType::LeavingApplication:
            return Fire(OnAdLeavingApplication);
        case AdEventType::FailedToShow:
        case AdEventType::UserEarnedReward:
            return;  // not interstitial events
    }
}

}  // namespace platform
