#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/task.h"
#include "platform/tween/ease.h"

namespace platform {
class Button;
class TextLabel;
}  // namespace platform

/// The run's heads-up display, a screen of the screen manager: fish, gold and distance, the
/// distance counter and the pause button.
class GamePlay : public platform::Component {
public:
    /// The live heads-up display, or null.
    static GamePlay* Instance();

    GamePlay();

    platform::Button* btnPause = nullptr;
    platform::TextLabel* m_TxtFishItems = nullptr;
    platform::TextLabel* m_TxtCoins = nullptr;
    platform::TextLabel* m_TxtDistance = nullptr;
    platform::Ease easeStyle = platform::Ease::Linear;
    /// Fish eaten in this run.
    int64_t food = 0;
    /// Gold collected in this run.
    int32_t gold = 0;
    /// Metres travelled in this run.
    int32_t distance = 0;
    /// The running distance counter.
    platform::TaskHandle calculateDistance;

    /// Zero counters and labels "0", "0", "0 m".
    void Init();
    /// Metres a second at speed factor 1 (a metre every five frames at 60 frames a second).
    static constexpr double kMetresPerSecond = 12;
    /// The distance counter: one metre at once, then kMetresPerSecond times the speed factor,
    /// counted by game time, forever.
    platform::Task CalculateDistance();
    /// Starts the counter and keeps its handle.
    void UpdateDistance();
    /// Stops the running counter, if any.
    void StopCalculateDistance();
    /// Shows `newF` fish when it differs.
    void UpdateFood(int64_t newF);
    /// Shows `newG` gold when it differs.
    void UpdateGold(int32_t newG);
    /// UpdateFood then UpdateGold.
    void UpdateTopGamePlay(int64_t newFood, int32_t newGold);
    /// The pause button: pauses the run and opens the pause dialogue, unless the run is over.
    void ShowDialogPause();
    /// Back to the menus: the background returns behind a 3 s loading overlay.
    void StopAnimation();

protected:
    void OnEnable() override { Init(); }
    void OnFirstFrame() override;
};
