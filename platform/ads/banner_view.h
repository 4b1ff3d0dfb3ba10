#pragma once

#include <functional>
#include <string>

#include "platform/ads/ad_handle.h"

namespace platform {

/// A banner advertisement. It appears by itself once loaded (until hidden or destroyed). Events
/// come from the network's frame update on the main thread.
class BannerView : public AdHandle {
public:
    /// A banner of `unitId` at `position`; load it to show it.
    BannerView(AdNetwork& network, std::string unitId, AdSize size, AdPosition position);

    /// Hides the banner; it stays loaded.
    void Hide();

    /// The advertisement sent the player out of the application.
    std::function<void()> OnAdLeavingApplication;

    void Receive(const AdEvent& event) override;
};

}  // namespace platform
