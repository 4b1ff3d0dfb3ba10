#pragma once

#include <memory>
#include <string>

#include "platform/ads/banner_view.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/settings/setting_key.h"

namespace platform {
class AdNetwork;
}  // namespace platform

/// The advertisements: the banner during runs, interstitials between runs, and the rewarded
/// advertisement watched for a revival, for doubling the game-over gold or for the gift box. Lives
/// from its first frame to the end of the application; every network event becomes one log line.
class Velo_Admob : public platform::Component {
public:
    /// The live ads component, or null; looked up in the scene when unset.
    static Velo_Admob* Instance();
    /// Same as Instance.
    static Velo_Admob* GetInstance() { return Instance(); }

    /// The current banner, or none.
    std::unique_ptr<platform::BannerView> bannerView;
    /// The current interstitial, or none.
    std::unique_ptr<platform::InterstitialAd> interstitial;
    /// The current rewarded advertisement.
    std::unique_ptr<platform::RewardedAd> rewardedAd;
    /// The rewarded advertisement on screen is for the gift box.
    bool viewAds = false;
    /// The rewarded advertisement on screen is for doubling the game-over total.
    bool x2Gold = false;
    /// The rewarded advertisement on screen is for a revival.
    bool revivalAds = false;
    /// The player has earned the reward of the rewarded advertisement on screen.
    bool rewarded = false;

    /// Replaces the banner with a new one at the bottom and loads it; it appears once loaded.
    void RequestBanner();
    /// Hides the banner (leaving a run for the menus).
    void HideBanner();
    /// Replaces the interstitial with a new one and loads it; not while one is on screen.
    void RequestInterstitial();
    /// Shows the interstitial if it has loaded, else asks for a new one; nothing while one is
    /// on screen.
    void ShowInterstitial();
    /// Replaces the rewarded advertisement with a new one and loads it.
    void CreateAndLoadRewardedAd();
    /// Shows the rewarded advertisement for a revival; with none loaded the run ends at once.
    void VideoRewardRevivalAds();
    /// Shows the rewarded advertisement for doubling the game-over total.
    void VideoRewardX2Gold();
    /// Shows the rewarded advertisement for opening the gift box.
    void VideoRewardViewAds();
    /// Shows the rewarded advertisement for no reward in particular.
    void ShowRewardedAd();

    /// Banner events.
    void HandleAdLoaded();
    /// Banner load failed with the network's message.
    void HandleFailedToReceiveAd(const std::string& message);
    /// Banner opened.
    void HandleAdOpened();
    /// Banner's advertisement closed.
    void HandleAdClosed();
    /// Banner sent the player out of the game.
    void HandleAdLeftApplication();
    /// Interstitial loaded.
    void HandleInterstitialLoaded();
    /// Interstitial load failed with the network's message.
    void HandleInterstitialFailedToLoad(const std::string& message);
    /// Interstitial on screen.
    void HandleInterstitialOpened();
    /// Interstitial closed: the next one is requested.
    void HandleInterstitialClosed();
    /// Interstitial sent the player out of the game.
    void HandleInterstitialLeftApplication();
    /// Rewarded advertisement loaded.
    void HandleRewardedAdLoaded();
    /// Rewarded load failed with the network's message.
    void HandleRewardedAdFailedToLoad(const std::string& message);
    /// Rewarded advertisement on screen.
    void HandleRewardedAdOpening();
    /// Rewarded advertisement could not be shown; a revival waiting for it ends the run, and the
    /// request's flags are cleared.
    void HandleRewardedAdFailedToShow(const std::string& message);
    /// The player watched to the end.
    void HandleUserEarnedReward(const platform::Reward& reward);
    /// Rewarded advertisement closed: the reward goes to whoever asked, then the next one loads.
    void HandleRewardedAdClosed();

protected:
    void OnFirstFrame() override;

private:
    platform::AdNetwork& Network();
    std::string Setting(const platform::SettingKey<const char*>& key) const;
    bool RewardedLoaded() const;
    bool InterstitialOnScreen() const;
    // The request of the rewarded advertisement is over: none of its purposes is pending.
    void ClearRewardFlags();
};
