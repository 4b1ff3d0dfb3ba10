#pragma once

#include <functional>
#include <string>

#include "platform/ads/ad_handle.h"

namespace platform {

/// A full-screen advertisement between runs: load it, then show it once it has loaded. Events
/// come from the network's frame update on the main thread.
class InterstitialAd : public AdHandle {
public:
    /// An interstitial of `unitId`, not loaded yet.
    InterstitialAd(AdNetwork& network, std::string unitId);

    /// The advertisement sent the player out of the application.
    std::function<void()> OnAdLeavingApplication;

    void Receive(const AdEvent& event) override;
};

}  // namespace platform
