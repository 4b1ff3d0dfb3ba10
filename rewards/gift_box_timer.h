#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/periodic_timer.h"
#include "platform/tween/tween.h"

namespace platform {
class Button;
class GameObject;
class TextLabel;
}  // namespace platform

/// The gift box on the main menu: when ready it shows the gift and the watch badge, a tap plays a
/// rewarded advertisement, and the reward opens the lucky chest and starts a wait of 5 minutes
/// that runs on across restarts ("LastGiftBoxOpen"). The button's interactable flag is its state:
/// interactable is ready, not interactable counts down.
///
/// The countdown's periodic timer ticks on a worker thread; each tick only hops to the main
/// thread, where the countdown text is computed, so nothing here is shared between threads.
class GiftBoxTimer : public platform::Component {
public:
    /// The live gift box, or null.
    static GiftBoxTimer* Instance();

    /// Milliseconds between two openings.
    static constexpr float msToWait = 300000;
    /// Store key of the time of the last opening, in ticks of 100 ns.
    static constexpr const char* kLastOpenKey = "LastGiftBoxOpen";

    /// The countdown label; set in the scene.
    platform::TextLabel* m_GiftTimer = nullptr;
    /// The badge that invites the player to watch an advertisement; set in the scene.
    platform::GameObject* m_ViewAds = nullptr;
    /// The gift box's button; set in the scene.
    platform::Button* btnGiftBox = nullptr;
    /// The gift's picture; set in the scene.
    platform::GameObject* imgGiftBox = nullptr;
    /// Time of the last opening, in ticks of 100 ns; 0 when never opened.
    uint64_t lastGiftOpen = 0;
    /// The countdown text as last computed ("4m 59s"); empty at first.
    std::string strRemain;
    /// The countdown's timer while the gift box is active.
    std::unique_ptr<platform::PeriodicTimer> t;

    /// True once the wait since the last opening is over.
    bool IsChestReady() const;
    /// The advertisement the gift box asked for closed with its reward: records the opening and
    /// opens the lucky chest.
    void CheckOpen();
    /// Records an opening now (stored at once) and starts the wait.
    void ChestClick();
    /// Follows the main menu's buttons: a ready gift box takes `status`, a waiting one keeps
    /// waiting.
    void UpdateStatus(bool status);
    /// Computes `strRemain` while the gift box waits; nothing while it is ready. Main thread.
    void UpdateRemaining();
    /// Shows the gift and the badge, and empties the label.
    void ReadyOpen();
    /// Hides the gift and the badge.
    void CannotOpen();
    /// Stores an opening 2 hours ago, for testing by hand; the wait in memory is not changed.
    void OpenNow();
    /// Starts the countdown's timer at the end of the frame and computes the text once.
    platform::Task ShowTimeRemaining();
    /// The timer's elapsed handler, on its worker thread: hands the tick to the main thread.
    void t_Tick();
    /// Stops and releases the timer, if any.
    void Stop();

protected:
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnQuit() override;

private:
    float SecondsLeft() const;
    uint64_t NowTicks() const;
    void OnGiftBoxClick();
    // The ready box's idle motion: the badge pulses and the gift wobbles, both looping.
    void StartIdleMotion();
    void StopIdleMotion();

    // Made on the main thread before the timer starts; the worker only calls it.
    std::function<void()> m_PostTick;
    platform::Ref<platform::Tween> m_BadgePulse;
    platform::Ref<platform::Tween> m_GiftWobble;
};
