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

    /// Loads (or reloads) the banner.
    void LoadAd(const AdRequest& request);
    /// Shows the banner again after Hide.
    void Show();
    /// Hides the banner; it stays loaded.
    void Hide();
    /// Takes the banner away for good; no further events come.
    void Destroy();

    /// The banner has loaded.
    std::function<void()> OnAdLoaded;
    /// The load failed, with the network's message.
    std::function<void(const std::string&)> OnAdFailedToLoad;
    /// The player opened the banner's advertisement.
    std::function<void()> OnAdOpening;
    /// The opened advertisement was closed.
    std::function<void()> OnAdClosed;
    /// The advertisement sent the player out of the application.
    std::function<void()> OnAdLeavingApplication;

    void Receive(const AdEvent& event) override;
};

}  // namespace platform
