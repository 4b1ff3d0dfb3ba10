/*
 * Loads and shows the banner, interstitial and rewarded advertisements and turns the network's
 * events into game actions. Each format has one current handle, which is replaced by a fresh one
 * for every load. A rewarded request sets one purpose flag before showing, the earned event sets
 * the rewarded flag, and the close event reads both to decide what to grant. The flags are then
 * cleared, so one request cannot pay out for another. A revival differs from the other purposes in
 * that failing to earn it ends the run.
 */
#include "monetisation/velo_admob.h"

#include <charconv>

#include "app/current_world.h"
#include "app/game_settings.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/banner_view.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "results/dialog_game_over.h"
#include "rewards/gift_box_timer.h"
#include "run/game.h"

using platform::Log;

namespace {

// The reward amount as the network's default decimal text: 10 reads "10", 2.5 reads "2.5".
std::string AmountText(double amount) {
    // The shortest text that reads back as the same double needs at most 24 characters, so 32 are
    // enough and the fallback is only a precaution.
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, amount);
    return error == std::errc() ? std::string(text, end) : std::to_string(amount);
}

// Does nothing when no run is live, so the advertisement callbacks may call it at any time.
void EndRun() {
    if (Game* game = Game::Instance()) game->GameOver();
}

}  // namespace

Velo_Admob* Velo_Admob::Instance() {
    return platform::Instance<Velo_Admob>(CurrentWorld());
}

void Velo_Admob::OnFirstFrame() {
    // A surplus component stops here, before it can initialise the network a second time or load
    // advertisements of its own.
    if (!platform::KeepSingleInstance(*this)) return;
    platform::AdNetwork& network = Network();
    network.SetiOSAppPauseOnBackground(true);
    // Initialisation comes before the first loads. The banner is not among them; it waits for a
    // RequestBanner call.
    network.Initialize(Setting(game_settings::kAdsAppId));
    CreateAndLoadRewardedAd();
    RequestInterstitial();
}

platform::AdNetwork& Velo_Admob::Network() {
    return platform::AdNetwork::Of(GetWorld());
}

std::string Velo_Admob::Setting(const platform::SettingKey<const char*>& key) const {
    return GetWorld().GetSettings().Get(key);
}

bool Velo_Admob::InterstitialOnScreen() const {
    return interstitial && interstitial->IsShowing();
}

// Call this only after the flags have been read: both the close and the failed-to-show handler
// decide from them first.
void Velo_Admob::ClearRewardFlags() {
    viewAds = false;
    x2Gold = false;
    rewarded = false;
    revivalAds = false;
}

bool Velo_Admob::RewardedLoaded() const {
    return rewardedAd && rewardedAd->IsLoaded();
}

void Velo_Admob::RequestBanner() {
    // The old banner is taken down explicitly before its handle is replaced.
    if (bannerView) bannerView->Destroy();
    bannerView = std::make_unique<platform::BannerView>(
        Network(), Setting(game_settings::kAdsBannerId), platform::AdSize::SmartBanner,
        platform::AdPosition::Bottom);
    // The handlers are attached before LoadAd, so that even an immediate answer finds them. They
    // capture this component, which also owns the handle.
    bannerView->OnAdLoaded = [this] { HandleAdLoaded(); };
    bannerView->OnAdFailedToLoad = [this](const std::string& m) { HandleFailedToReceiveAd(m); };
    bannerView->OnAdOpening = [this] { HandleAdOpened(); };
    bannerView->OnAdClosed = [this] { HandleAdClosed(); };
    bannerView->OnAdLeavingApplication = [this] { HandleAdLeftApplication(); };
    // No show call: a banner appears by itself once it has loaded.
    bannerView->LoadAd(platform::AdRequest{});
}

void Velo_Admob::HideBanner() {
    if (bannerView) bannerView->Hide();
}

void Velo_Admob::RequestInterstitial() {
    // Never pull the advertisement from under the player; its close asks for the next one.
    if (InterstitialOnScreen()) return;
    // Reached only when nothing is showing, so this drops an advertisement that is used up,
    // failed, still loading or loaded but unseen.
    if (interstitial) interstitial->Destroy();
    interstitial = std::make_unique<platform::InterstitialAd>(
        Network(), Setting(game_settings::kAdsInterstitialId));
    interstitial->OnAdLoaded = [this] { HandleInterstitialLoaded(); };
    interstitial->OnAdFailedToLoad = [this](const std::string& m) {
        HandleInterstitialFailedToLoad(m);
    };
    interstitial->OnAdOpening = [this] { HandleInterstitialOpened(); };
    interstitial->OnAdClosed = [this] { HandleInterstitialClosed(); };
    interstitial->OnAdLeavingApplication = [this] { HandleInterstitialLeftApplication(); };
    interstitial->LoadAd(platform::AdRequest{});
}

void Velo_Admob::ShowInterstitial() {
    // The end of the countdown and the games-played rule can both ask in one frame.
    if (InterstitialOnScreen()) {
        Log::Info("Interstitial is already on screen");
        return;
    }
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        return;
    }
    Log::Info("Interstitial is not ready yet");
    // Nothing is shown for this call; the new advertisement serves a later one.
    RequestInterstitial();
}

// Sets no purpose flag: a loaded advertisement belongs to nobody until one of the VideoReward
// methods claims it.
void Velo_Admob::CreateAndLoadRewardedAd() {
    rewardedAd =
        std::make_unique<platform::RewardedAd>(Network(), Setting(game_settings::kAdsRewardedId));
    rewardedAd->OnAdLoaded = [this] { HandleRewardedAdLoaded(); };
    rewardedAd->OnAdFailedToLoad = [this](const std::string& m) {
        HandleRewardedAdFailedToLoad(m);
    };
    rewardedAd->OnAdOpening = [this] { HandleRewardedAdOpening(); };
    rewardedAd->OnAdFailedToShow = [this](const std::string& m) {
        HandleRewardedAdFailedToShow(m);
    };
    rewardedAd->OnUserEarnedReward = [this](const platform::Reward& r) {
        HandleUserEarnedReward(r);
    };
    rewardedAd->OnAdClosed = [this] { HandleRewardedAdClosed(); };
    rewardedAd->LoadAd(platform::AdRequest{});
}

void Velo_Admob::VideoRewardRevivalAds() {
    // Forgets an earlier earned reward, so that closing this advertisement early cannot count as
    // watched.
    rewarded = false;
    if (RewardedLoaded()) {
        // Set before Show, because HandleRewardedAdFailedToShow needs the flag to know that a run
        // is waiting for an answer.
        revivalAds = true;
        rewardedAd->Show();
    } else {
        // The player asked to be revived and nothing can be shown: the run ends now.
        EndRun();
    }
}

void Velo_Admob::VideoRewardX2Gold() {
    rewarded = false;
    if (RewardedLoaded()) {
        x2Gold = true;
        rewardedAd->Show();
    } else {
        Log::Info("Rewarded ad is not ready yet");
        // The player's request is dropped, not queued: x2Gold stays false, so the advertisement
        // loaded here doubles nothing unless the player asks again.
        CreateAndLoadRewardedAd();
    }
}

void Velo_Admob::VideoRewardViewAds() {
    rewarded = false;
    if (RewardedLoaded()) {
        viewAds = true;
        rewardedAd->Show();
    } else {
        Log::Info("Rewarded ad is not ready yet");
    }
}

// Leaves the purpose flags alone, so with none set the close handler grants nothing even if the
// reward was earned.
void Velo_Admob::ShowRewardedAd() {
    if (RewardedLoaded()) {
        rewardedAd->Show();
    } else {
        Log::Info("Rewarded ad is not ready yet");
        CreateAndLoadRewardedAd();
    }
}

void Velo_Admob::HandleAdLoaded() {
    Log::Info("HandleAdLoaded event received");
}

void Velo_Admob::HandleFailedToReceiveAd(const std::string& message) {
    Log::Info("HandleFailedToReceiveAd event received with message: " + message);
}

void Velo_Admob::HandleAdOpened() {
    Log::Info("HandleAdOpened event received");
}

void Velo_Admob::HandleAdClosed() {
    Log::Info("HandleAdClosed event received");
}

void Velo_Admob::HandleAdLeftApplication() {
    Log::Info("HandleAdLeftApplication event received");
}

void Velo_Admob::HandleInterstitialLoaded() {
    Log::Info("HandleInterstitialLoaded event received");
}

void Velo_Admob::HandleInterstitialFailedToLoad(const std::string& message) {
    Log::Info("HandleInterstitialFailedToLoad event received with message: " + message);
}

void Velo_Admob::HandleInterstitialOpened() {
    Log::Info("HandleInterstitialOpened event received");
}

void Velo_Admob::HandleInterstitialClosed() {
    Log::Info("HandleInterstitialClosed event received");
    // RequestInterstitial returns early while the handle reports itself as showing, so this
    // depends on IsShowing being false by the time the close event arrives.
    RequestInterstitial();
}

void Velo_Admob::HandleInterstitialLeftApplication() {
    Log::Info("HandleInterstitialLeftApplication event received");
}

void Velo_Admob::HandleRewardedAdLoaded() {
    Log::Info("HandleRewardedAdLoaded event received");
}

void Velo_Admob::HandleRewardedAdFailedToLoad(const std::string& message) {
    // There is no automatic retry, which avoids a loop of failing requests while the device is
    // offline.
    Log::Info("HandleRewardedAdFailedToLoad event received with message: " + message);
}

void Velo_Admob::HandleRewardedAdOpening() {
    Log::Info("HandleRewardedAdOpening event received");
}

void Velo_Admob::HandleRewardedAdFailedToShow(const std::string& message) {
    // Must come before the flags are cleared, or the waiting run would never be ended.
    if (revivalAds) EndRun();
    // Nothing is on screen to close, so the request that failed is over: a later failure of
    // another request must not be taken for this one.
    ClearRewardFlags();
    Log::Info("HandleRewardedAdFailedToShow event received with message: " + message);
}

void Velo_Admob::HandleUserEarnedReward(const platform::Reward& reward) {
    // Only notes the fact; the grant waits for HandleRewardedAdClosed, when the advertisement no
    // longer covers the game. The amount and type are logged and do not affect what is granted.
    rewarded = true;
    Log::Info("HandleRewardedAdRewarded event received for " + AmountText(reward.amount) + " " +
              reward.type);
}

void Velo_Admob::HandleRewardedAdClosed() {
    // For a revival, revivalAds with rewarded continues the run, and revivalAds alone ends it.
    // Gold doubling and the gift box closed early simply grant nothing. The earned event has to
    // arrive before this one, since the flags are cleared below.
    if (rewarded) {
        if (viewAds) {
            if (GiftBoxTimer* gift = GiftBoxTimer::Instance()) {
                gift->CheckOpen();
            } else {
                Log::Info("Gift box reward skipped: no gift box on screen");
            }
        }
        if (x2Gold) {
            // The dialog may be gone by now, in which case the doubling is skipped.
            if (DialogGameOver* dialog = DialogGameOver::Instance()) dialog->DoubleGold();
        }
        if (revivalAds) {
            if (Game* game = Game::Instance()) game->Continue();
        }
    } else if (revivalAds) {
        EndRun();
    }
    ClearRewardFlags();
    Log::Info("HandleRewardedAdClosed event received");
    // Replaces the handle that is calling us; nothing of it is touched after this.
    CreateAndLoadRewardedAd();
}
