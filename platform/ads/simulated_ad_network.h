#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ads/ad_network.h"
#include "platform/scene/ref.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"

namespace platform {

class GameObject;
class TextLabel;

/// The test mode of the advertising network, used whenever no real SDK is bound. Loads complete
/// after `ads.sim.latency` seconds of game time (0.5), or fail with "No fill" when `ads.sim.fill`
/// is false, or with `ads.sim.load_error` when that is set. A loaded banner is a strip labelled
/// "Test ad" on a canvas of its own; a shown interstitial or rewarded advertisement covers the
/// screen (taking every tap and the back key), labelled "Test advertisement", with a countdown of
/// `ads.sim.duration` seconds (5) and a close button that works at any time. A rewarded one earns
/// its reward (`ads.sim.reward_amount`, `ads.sim.reward_type`) when the countdown reaches 0,
/// reported before its close. `ads.sim.show_error` makes every show fail with that message.
/// `ads.sim.viewer` stands in for the player: "watch" closes right after the countdown,
/// "close_early" after `ads.sim.close_after` seconds (1), "manual" waits for a tap; anything
/// else means manual in a window and watch when headless. Settings are read at each load and
/// show. Every event is delivered from OnUpdate, on a frame after the one that caused it.
class SimulatedAdNetwork final : public AdNetwork {
public:
    /// Works on `world`, which owns this system; builds the test canvases there, kept across
    /// scenes.
    explicit SimulatedAdNetwork(World& world);

    void Initialize(const std::string& appId) override;
    void SetiOSAppPauseOnBackground(bool pause) override;
    void Load(int id, const AdRequest& request) override;
    bool IsLoaded(int id) const override;
    bool IsShowing(int id) const override;
    void Show(int id) override;
    void Hide(int id) override;
    void Destroy(int id) override;
    /// Delivers the events of earlier frames, completes loads, runs the countdown and the
    /// simulated viewer.
    void OnUpdate() override;

    /// The application id given to Initialize; empty before.
    const std::string& AppId() const { return m_AppId; }
    /// True while a full-screen test advertisement is on screen.
    bool IsShowingFullScreen() const { return m_Showing != 0; }
    /// The full-screen test advertisement's object (its close button is "TestAdClose"), or null.
    GameObject* FullScreenObject() const { return m_Overlay.Get(); }
    /// The banner strip's object while it is on screen, or null.
    GameObject* VisibleBanner() const;

protected:
    void OnRegistered(int id, const AdDef& def) override;

private:
    enum class State { Idle, Loading, Loaded, Showing, Gone };
    struct Ad {
        AdDef def;
        State state = State::Idle;
        double loadDue = 0;
        bool visible = true;  // banners appear by themselves once loaded
        bool hasLoaded = false;
    };
    struct Queued {
        int id = 0;
        AdEvent event;
        uint64_t frame = 0;
    };

    void Queue(int id, AdEvent event);
    void FailShow(int id, const Ad& ad, const std::string& message);
    void Open(int id, Ad& ad);
    void Close(int id);
    void RemoveOverlay();
    void UpdateCountdown(double elapsed);
    void UpdateBanner();
    std::string Viewer() const;
    template <class T>
    auto Setting(const SettingKey<T>& key) const {
        return m_World.GetSettings().Get(key);
    }
    double Now() const;

    World& m_World;
    std::map<int, Ad> m_Ads;
    std::vector<Queued> m_Queue;
    std::vector<Queued> m_Due;
    Ref<GameObject> m_BannerCanvas;
    Ref<GameObject> m_BannerStrip;
    Ref<GameObject> m_OverlayCanvas;
    Ref<GameObject> m_Overlay;
    Ref<TextLabel> m_Countdown;
    std::string m_AppId;
    int m_Showing = 0;
    double m_ShownAt = 0;
    double m_Duration = 5;
    std::string m_ShowingViewer;
    double m_CloseAfter = 1;
    bool m_RewardEarned = false;
    bool m_PauseOnBackground = false;
};

}  // namespace platform
