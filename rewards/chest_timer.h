#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/periodic_timer.h"
#include "platform/tween/ease.h"

namespace platform {
class Button;
class GameObject;
class Image;
class TextLabel;
}  // namespace platform

/// The treasure chest on the main menu. After an opening it counts down its wait in wall-clock
/// time, across restarts, showing the hours and minutes left; once ready it wobbles in a spinning
/// glow. A tap on a ready chest opens it and shows the treasure; a tap before that offers to open
/// it at once for diamonds.
class ChestTimer : public platform::Component {
public:
    /// The key of the last opening's time in the store (local ticks, decimal).
    static constexpr const char* kLastChestOpen = "LastChestOpen";

    /// The live chest, or null.
    static ChestTimer* Instance();

    /// Milliseconds between two openings.
    float msToWait = 5000;
    /// Seconds left as last computed; below zero once the wait is over.
    float secondsWait = 0;
    /// Paid to open at once: ready until opened.
    bool checkOpenNow = false;
    /// True while ready (countdown stopped, wobbling); false while counting down.
    bool flag = false;
    /// The countdown's label.
    platform::TextLabel* m_ChestTimer = nullptr;
    /// The chest's button.
    platform::Button* chestButton = nullptr;
    /// Shown while the chest stands open.
    platform::GameObject* m_EffectTreasureOpen = nullptr;
    /// The glow spinning behind a ready chest.
    platform::GameObject* m_EffectTreasureClose = nullptr;
    /// The closed chest (0) and the open one (1).
    std::vector<std::string> m_TreasureSprite;
    /// The chest's picture.
    platform::Image* m_TreasureImage = nullptr;
    /// Ease of the wobble.
    platform::Ease easeStyle = platform::Ease::Linear;
    /// The last opening, in local ticks.
    uint64_t lastChestOpen = 0;
    /// The countdown text as last computed.
    std::string strRemain;
    /// The countdown's timer; exists while the chest is active.
    std::unique_ptr<platform::PeriodicTimer> t;

    ChestTimer() = default;
    ~ChestTimer() override;

    /// True once the wait is over, or when opening at once was paid.
    bool IsChestReady() const;
    /// Computes `secondsWait` and `strRemain`; nothing while ready.
    void UpdateRemaining();
    /// Records an opening now, pays its treasure (saved at once) and restarts the countdown.
    void ChestClick();
    /// Stores an opening far enough back that the chest is ready after a restart.
    void OpenNow();
    /// Enters the ready state's animation.
    void AnimationWaitOpen();
    /// Shows the chest open and the treasure dialogue.
    void DisplayTreasureOpen();
    /// Shows the chest closed again; the treasure dialogue calls it when it is left.
    void DisplayTreasureClose();
    /// Spins `effect` a full turn every 3 s, without end.
    void AnimationEffect(platform::GameObject& effect);
    /// Shows `sprite` in `image`.
    void ChangeTreasureImage(platform::Image* image, const std::string& sprite);
    /// The wobble (true), repeating every second, or its end (false).
    platform::Task TreasureAnimation(bool status);
    /// Starts the countdown's timer at the end of the frame.
    platform::Task ShowTimeRemaining();
    /// Hands the treasure dialogue its rewards after `delayTime` seconds.
    platform::Task ShowRewardTreasure(float delayTime);
    /// Stops and releases the timer.
    void Stop();
    /// The timer's elapsed handler (worker thread): only brings the tick to the main thread.
    void t_Tick();

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnQuit() override;

private:
    void OnChestButton();
    uint64_t NowTicks() const;
    void StopWobble();

    // Runs the tick's work on the main thread; made there before the timer starts.
    std::function<void()> m_TickOnMain;
    platform::TaskHandle m_Wobble;
};
