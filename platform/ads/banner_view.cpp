/*
 * Registers a banner with the network and dispatches its events, the shared ones first.
 */
#include "platform/ads/banner_view.h"

#include "platform/ads/ad_network.h"

namespace platform {

BannerView::BannerView(AdNetwork& network, std::string unitId, AdSize size, AdPosition position)
    : AdHandle(network, AdDef{AdFormat::Banner, std::move(unitId), size, position}) {}

void BannerView::Hide() {
    m_Network.Hide(Id());
}

void BannerView::Receive(const AdEvent& event) {
    // Must return at once, since the callback just run may have destroyed this banner.
    if (ReceiveShared(event)) return;
    if (event.type == AdEventType::LeavingApplication) Fire(OnAdLeavingApplication);
}

}  // namespace platform
