/*
 * Stands in for an advertising SDK: loads succeed or fail by the settings after a delay, banners
 * share one strip, and a full-screen advertisement is an overlay with a countdown. Calls change an
 * advertisement's state and queue events; OnUpdate delivers them on a later frame, finishes due
 * loads and runs the advertisement on screen. At most one full-screen advertisement shows at a
 * time, with its id in m_Showing and 0 meaning none. Open and RemoveOverlay are the pair that sets
 * and clears this state together with the overlay and the back key.
 */
#include "platform/ads/simulated_ad_network.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/color.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/settings/engine_settings.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_objects.h"

namespace platform {

using namespace engine_settings;

namespace {

// Above every game canvas; the full-screen advertisement also covers the banner.
constexpr int kBannerOrder = 900;
constexpr int kOverlayOrder = 1000;
constexpr float kBannerHeight = 150;  // 50 points of a 360-point-wide phone

RectTransform& UIObject(World& world, GameObject& parent, const char* name, Vector2 anchorMin,
                        Vector2 anchorMax, Vector2 position, Vector2 size,
                        Vector2 pivot = {0.5f, 0.5f}) {
    return MakeUIObject(world, &parent, name, {anchorMin, anchorMax, position, size, pivot});
}

GameObject& SurvivingCanvas(World& world, const char* name, int order) {
    GameObject& root = world.CreateObject(name);
    root.AddComponent<Canvas>().sortingOrder = order;
    world.KeepAcrossScenes(root);
    return root;
}

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(World& world) : m_World(world) {
    GameObject& banner = SurvivingCanvas(world, "TestAdBannerCanvas", kBannerOrder);
    m_BannerCanvas = &banner;
    m_OverlayCanvas = &SurvivingCanvas(world, "TestAdOverlayCanvas", kOverlayOrder);

    // Anchored to both lower corners with no extra width, so the strip spans the canvas and only
    // its height is fixed. UpdateBanner moves it to the top edge when a banner asks for that.
    RectTransform& strip = UIObject(world, banner, "TestAdBanner", {0, 0}, {1, 0}, {0, 0},
                                    {0, kBannerHeight}, {0.5f, 0});
    auto& back = strip.Object().AddComponent<Image>();
    back.color = Color::FromRGBA8(250, 246, 228);
    RectTransform& text =
        UIObject(world, strip.Object(), "TestAdBannerLabel", {0, 0}, {1, 1}, {}, {});
    AddTextLabel(text.Object(), "Test ad", 56, Color::FromRGBA8(40, 40, 60), true);
    m_BannerStrip = &strip.Object();
    // Stays hidden until UpdateBanner finds a banner that is both loaded and visible.
    strip.Object().SetActive(false);
}

void SimulatedAdNetwork::Initialize(const std::string& appId) {
    m_AppId = appId;
    Log::Info("Test ads: initialised for " + appId);
}

void SimulatedAdNetwork::SetiOSAppPauseOnBackground(bool pause) {
    m_PauseOnBackground = pause;
}

// The only place that creates a record; the other calls look the id up and ignore one they do not
// find.
void SimulatedAdNetwork::OnRegistered(int id, const AdDef& def) {
    m_Ads[id].def = def;
}

void SimulatedAdNetwork::Load(int id, const AdRequest&) {
    auto it = m_Ads.find(id);
    if (it == m_Ads.end() || it->second.state == State::Gone) return;
    Ad& ad = it->second;
    if (ad.state == State::Showing) {
        Log::Warning("Test ads: an advertisement on screen cannot load again");
        return;
    }
    // A reload makes IsLoaded false again until it completes. A banner loaded earlier stays on
    // screen meanwhile, because UpdateBanner goes by hasLoaded and not by this state.
    ad.state = State::Loading;
    // A negative latency counts as zero. With a latency of 1.5, a load asked for at 10.0 falls due
    // at 11.5.
    ad.loadDue = Now() + std::max(0.0, Setting(kAdsLatency));
}

bool SimulatedAdNetwork::IsLoaded(int id) const {
    auto it = m_Ads.find(id);
    return it != m_Ads.end() && it->second.state == State::Loaded;
}

bool SimulatedAdNetwork::IsShowing(int id) const {
    // Without the test for 0, id 0 would count as showing whenever the screen is free.
    return id != 0 && m_Showing == id;
}

void SimulatedAdNetwork::Show(int id) {
    auto it = m_Ads.find(id);
    if (it == m_Ads.end() || it->second.state == State::Gone) return;
    Ad& ad = it->second;
    if (ad.def.format == AdFormat::Banner) {
        // Only records the wish: a banner shown before its load has finished appears once
        // hasLoaded is set.
        ad.visible = true;
        UpdateBanner();
        return;
    }
    // None of these refusals changes the state, so an advertisement turned away because another is
    // on screen, or by the error setting, stays loaded and can be shown later.
    if (ad.state != State::Loaded) return FailShow(id, ad, "The advertisement is not loaded");
    if (m_Showing != 0) return FailShow(id, ad, "Another advertisement is on screen");
    const std::string error = Setting(kAdsShowError);
    if (!error.empty()) return FailShow(id, ad, error);
    Open(id, ad);
}

void SimulatedAdNetwork::Hide(int id) {
    auto it = m_Ads.find(id);
    if (it == m_Ads.end()) return;
    it->second.visible = false;
    UpdateBanner();
}

// Ends the advertisement silently: the overlay goes through RemoveOverlay and not Close, so no
// Closed event is queued, and events still in the queue are dropped. While its handle is
// registered, the record stays as Gone, which makes Load and Show ignore it. Unregister forgets
// the handle first, so then the record is erased as well.
void SimulatedAdNetwork::Destroy(int id) {
    auto it = m_Ads.find(id);
    if (it == m_Ads.end()) return;
    if (m_Showing == id) RemoveOverlay();
    it->second.state = State::Gone;
    std::erase_if(m_Queue, [id](const Queued& q) { return q.id == id; });
    UpdateBanner();
    // A destroyed handle's record is kept only while nothing can ask for it again.
    if (!Find(id)) m_Ads.erase(it);
}

void SimulatedAdNetwork::OnUpdate() {
    const uint64_t frame = m_World.Time().FramesBegun();
    // Events wait for a frame after the call that caused them, as the SDKs' callbacks do.
    m_Due.clear();
    // Due events move to a second list before any is delivered, because a handler may call Queue
    // and grow m_Queue. An event queued in frame 12 stays here during frame 12 and goes out in
    // frame 13.
    std::erase_if(m_Queue, [&](Queued& q) {
        if (q.frame >= frame) return false;
        m_Due.push_back(std::move(q));
        return true;
    });
    // A handler may destroy handles or queue more events; Deliver skips handles gone by then.
    for (const Queued& q : m_Due) Deliver(q.id, q.event);

    const double now = Now();
    // This loop only queues events and runs no handler, so m_Ads cannot gain or lose records while
    // it is being walked.
    for (auto& [id, ad] : m_Ads) {
        // The epsilon keeps rounding in the clock from costing a load one more frame.
        if (ad.state != State::Loading || now + GameTime::Epsilon < ad.loadDue) continue;
        // A configured error wins over the fill setting; "No fill" is reported only when there is
        // no such error.
        std::string error = Setting(kAdsLoadError);
        if (error.empty() && !Setting(kAdsFill)) error = "No fill";
        if (error.empty()) {
            ad.state = State::Loaded;
            ad.hasLoaded = true;
            Queue(id, {AdEventType::Loaded, {}, {}});
        } else {
            ad.state = State::Idle;
            Queue(id, {AdEventType::FailedToLoad, error, {}});
        }
    }

    if (m_Showing != 0) {
        const double elapsed = now - m_ShownAt;
        const bool ended = elapsed + GameTime::Epsilon >= m_Duration;
        auto it = m_Ads.find(m_Showing);
        // The flag limits the reward to one per showing, as `ended` stays true on later frames
        // when the viewer leaves the advertisement open.
        if (ended && !m_RewardEarned && it != m_Ads.end() &&
            it->second.def.format == AdFormat::Rewarded) {
            m_RewardEarned = true;
            Reward reward{Setting(kAdsRewardAmount), Setting(kAdsRewardType)};
            Queue(m_Showing, {AdEventType::UserEarnedReward, {}, std::move(reward)});
        }
        UpdateCountdown(elapsed);
        // Comes after the reward is queued, so UserEarnedReward precedes Closed even when both
        // arise in the same update. With a duration of 5 and a close-after of 2, "watch" closes at
        // 5 with the reward and "close_early" at 2 without it. "manual" matches neither test and
        // waits for the close button.
        if ((m_ShowingViewer == "watch" && ended) ||
            (m_ShowingViewer == "close_early" && elapsed + GameTime::Epsilon >= m_CloseAfter)) {
            Close(m_Showing);
        }
    }
    UpdateBanner();
}

GameObject* SimulatedAdNetwork::VisibleBanner() const {
    GameObject* strip = m_BannerStrip.Get();
    return strip && strip->ActiveSelf() ? strip : nullptr;
}

void SimulatedAdNetwork::Queue(int id, AdEvent event) {
    m_Queue.push_back({id, std::move(event), m_World.Time().FramesBegun()});
}

// Leaves the advertisement's state alone; callers decide nothing further after it.
void SimulatedAdNetwork::FailShow(int id, const Ad& ad, const std::string& message) {
    if (ad.def.format == AdFormat::Rewarded) {
        Queue(id, {AdEventType::FailedToShow, message, {}});
    } else {
        // Interstitials have no failed-to-show event; the game simply sees nothing.
        Log::Warning("Test ads: interstitial not shown: " + message);
    }
}

void SimulatedAdNetwork::Open(int id, Ad& ad) {
    GameObject* canvas = m_OverlayCanvas.Get();
    // Tested before anything is changed, so a failure here leaves the advertisement loaded and the
    // screen free.
    if (!canvas) return FailShow(id, ad, "No screen to show the advertisement on");
    const bool rewarded = ad.def.format == AdFormat::Rewarded;
    ad.state = State::Showing;
    m_Showing = id;
    m_ShownAt = Now();
    // Durations and viewer are read once per showing, so a settings change applies from the next
    // one. Negative times count as zero.
    m_Duration = std::max(0.0, Setting(kAdsDuration));
    m_CloseAfter = std::max(0.0, Setting(kAdsCloseAfter));
    m_ShowingViewer = Viewer();
    m_RewardEarned = false;

    World& w = m_World;
    // The dimmer is a raycast target over the whole screen, so nothing under it takes a tap.
    RectTransform& cover = UIObject(w, *canvas, "TestAd", {0, 0}, {1, 1}, {}, {});
    cover.Object().AddComponent<Image>().color = Color::FromRGBA8(12, 12, 24, 245);
    GameObject& screen = cover.Object();

    RectTransform& panel =
        UIObject(w, screen, "TestAdPanel", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {900, 760});
    auto& panelImage = panel.Object().AddComponent<Image>();
    panelImage.sprite = "dialog_panel";
    panelImage.raycastTarget = false;
    RectTransform& title =
        UIObject(w, panel.Object(), "TestAdTitle", {0.5f, 1}, {0.5f, 1}, {0, -170}, {820, 120});
    AddTextLabel(title.Object(), "Test advertisement", 72, Color::White(), true);
    RectTransform& kind =
        UIObject(w, panel.Object(), "TestAdKind", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {820, 100});
    AddTextLabel(kind.Object(),
                 rewarded ? "Rewarded: watch to the end for the reward" : "Interstitial", 44,
                 Color::FromRGBA8(205, 205, 235), false)
        .wrap = true;
    RectTransform& count =
        UIObject(w, panel.Object(), "TestAdCountdown", {0.5f, 0}, {0.5f, 0}, {0, 180}, {820, 120});
    m_Countdown = &AddTextLabel(count.Object(), "", 64, Color::FromRGBA8(255, 205, 70), true);

    RectTransform& close =
        UIObject(w, screen, "TestAdClose", {1, 1}, {1, 1}, {-100, -100}, {140, 140});
    auto& closeImage = close.Object().AddComponent<Image>();
    closeImage.sprite = "btn_close";
    // Captures the id by value; Close ignores it if that advertisement is no longer the one on
    // screen.
    close.Object().AddComponent<Button>().AddListener([this, id] { Close(id); });

    m_Overlay = &screen;
    // The advertisement takes the back key, as a phone's does.
    if (Input* input = m_World.GetSystem<Input>()) input->CaptureBackKey(this);
    // Fills the label at once instead of leaving it blank until the next update. It needs
    // m_Showing, m_Duration and m_Countdown, all set above.
    UpdateCountdown(0);
    Queue(id, {AdEventType::Opening, {}, {}});
}

void SimulatedAdNetwork::Close(int id) {
    // The button and OnUpdate can both ask for the close; the second request stops here, so Closed
    // is queued once.
    if (m_Showing != id) return;
    RemoveOverlay();
    auto it = m_Ads.find(id);
    if (it != m_Ads.end()) it->second.state = State::Idle;  // a shown advertisement is used up
    Queue(id, {AdEventType::Closed, {}, {}});
}

// Frees the screen without queuing an event or changing the advertisement's state; Close and
// Destroy each do that in their own way.
void SimulatedAdNetwork::RemoveOverlay() {
    m_Showing = 0;
    if (Input* input = m_World.GetSystem<Input>()) input->ReleaseBackKey(this);
    if (GameObject* overlay = m_Overlay.Get()) {
        overlay->SetActive(false);  // no more taps this frame
        m_World.Destroy(*overlay);
    }
    m_Overlay = {};
    m_Countdown = {};
}

void SimulatedAdNetwork::UpdateCountdown(double elapsed) {
    TextLabel* label = m_Countdown.Get();
    if (!label) return;
    const double left = m_Duration - elapsed;
    auto it = m_Ads.find(m_Showing);
    const bool rewarded = it != m_Ads.end() && it->second.def.format == AdFormat::Rewarded;
    if (left > GameTime::Epsilon) {
        // Rounds up, so 4.2 seconds left reads "5". The small subtraction keeps a rounding error
        // from adding a second: 3.0000001 reads "3", not "4".
        const std::string seconds = std::to_string(static_cast<int>(std::ceil(left - 1e-6)));
        label->SetText(rewarded ? "Reward in " + seconds : seconds);
    } else {
        label->SetText(rewarded ? "Reward earned" : "");
    }
}

void SimulatedAdNetwork::UpdateBanner() {
    GameObject* strip = m_BannerStrip.Get();
    if (!strip) return;
    const Ad* shown = nullptr;
    for (const auto& [id, ad] : m_Ads) {
        if (ad.def.format == AdFormat::Banner && ad.state != State::Gone && ad.hasLoaded &&
            ad.visible) {
            // There is one strip for all banners, so when several qualify, the last one visited
            // sets the position.
            shown = &ad;
        }
    }
    if (shown) {
        if (auto* rect = strip->GetComponent<RectTransform>()) {
            // Anchors and pivot share the same y, 1 for the top and 0 for the bottom, which keeps
            // the strip inside the screen at either edge.
            const float y = shown->def.position == AdPosition::Top ? 1.0f : 0.0f;
            rect->anchorMin = {0, y};
            rect->anchorMax = {1, y};
            rect->pivot = {0.5f, y};
        }
    }
    // Runs on every update, so SetActive is called only when the visibility really changes.
    if (strip->ActiveSelf() != (shown != nullptr)) strip->SetActive(shown != nullptr);
}

std::string SimulatedAdNetwork::Viewer() const {
    const std::string viewer = Setting(kAdsViewer);
    // Any other value falls through to a default: a headless run has nobody to press the close
    // button and so watches to the end.
    if (viewer == "watch" || viewer == "close_early" || viewer == "manual") return viewer;
    return m_World.Services().headless ? "watch" : "manual";
}

double SimulatedAdNetwork::Now() const {
    return m_World.Time().Time();
}

}  // namespace platform
