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

    /// Loads the advertisement.
    void LoadAd(const AdRequest& request);
    /// True once loaded and until shown.
    bool IsLoaded() const;
    /// Shows the loaded advertisement full screen.
    void Show();
    /// Takes the advertisement away for good; no further events come.
    void Destroy();

    /// The advertisement has loaded.
    std::function<void()> OnAdLoaded;
    /// The load failed, with the network's message.
    std::function<void(const std::string&)> OnAdFailedToLoad;
    /// The advertisement is now on screen.
    std::function<void()> OnAdOpening;
    /// The player closed the advertisement.
    std::function<void()> OnAdClosed;
    /// The advertisement sent the player out of the application.
    std::function<void()> OnAdLeavingApplication;

    void Receive(const AdEvent& event) override;
};

}  // namespace platform
