/*
 * Registers a full-screen interstitial and dispatches its events, the shared ones first.
 */
#include "platform/ads/interstitial_ad.h"

#include "platform/ads/ad_network.h"

namespace platform {

InterstitialAd::InterstitialAd(AdNetwork& network, std::string unitId)
    : AdHandle(network, AdDef{AdFormat::Interstitial, std::move(unitId)}) {}

void InterstitialAd::Receive(const AdEvent& event) {
    // A handled event ends here, because its callback may have destroyed this object.
    if (ReceiveShared(event)) return;
    if (event.type == AdEventType::LeavingApplication) Fire(OnAdLeavingApplication);
}

}  // namespace platform
