#include "platform/ads/banner_view.h"

#include "platform/ads/ad_network.h"

namespace platform {

BannerView::BannerView(AdNetwork& network, std::string unitId, AdSize size, AdPosition position)
    : AdHandle(network, AdSpec{AdFormat::Banner, std::move(unitId), size, position}) {}

void BannerView::LoadAd(const AdRequest& request) {
    m_Network.Load(Id(), request);
}

void BannerView::Show() {
    m_Network.Show(Id());
}

void BannerView::Hide() {
    m_Network.Hide(Id());
}

void BannerView::Destroy() {
    m_Network.Destroy(Id());
}

void BannerView::Receive(const AdEvent& event) {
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
            return;  // not banner events
    }
}

}  // namespace platform
