#pragma once

#include <array>
#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace platform {
class Button;
class GameObject;
class TextLabel;
class Tween;
}  // namespace platform

/// The game-over tally: counts up distance, gold, fish, gold from fish and the total, records
/// the best distance, and pays the total when the player goes home or plays again. The total
/// can be doubled once by a rewarded advertisement.
class DialogGameOver : public platform::Component {
public:
    /// The live dialogue, or null.
    static DialogGameOver* Instance();

    platform::Button* btnHome = nullptr;
    platform::Button* btnDouble = nullptr;
    platform::Button* btnPlayAgain = nullptr;
    platform::TextLabel* m_TxtGold = nullptr;
    platform::TextLabel* m_TxtFish = nullptr;
    platform::TextLabel* m_TxtTotal = nullptr;
    platform::TextLabel* m_TxtFToG = nullptr;
    platform::TextLabel* m_TxtHighScore = nullptr;
    /// The player's best distance, shown beside the run's.
    platform::TextLabel* m_TxtBest = nullptr;
    /// The mark of a run that beats the best; it takes the place of `m_BestCaption`.
    platform::GameObject* m_NewBest = nullptr;
    platform::GameObject* m_BestCaption = nullptr;
    platform::Ease easeStyle = platform::Ease::Linear;
    /// Gold the run pays; doubled by the advertisement.
    int32_t m_Total = 0;
    int32_t m_GoldOfFish = 0;
    int32_t m_HighScore = 0;
    /// Fish needed for one gold.
    int32_t fishChangeValue = 1;
    /// The dialogue's panel, closed by play again.
    platform::GameObject* child = nullptr;

    /// Computes the tally from the run's HUD and starts the count-up.
    void InitInfo();
    /// The count-up of every label; records the run's distance.
    void AnimationTextArea(int _highscore, int _valueGold, int _valueFish, int _valueTotal,
                           int _valueGoldOfFish);
    /// Counts `_text` from `startValue` to `endValue`, with the gold sound when it ends above 0.
    platform::Tween* AnimationTextValue(int startValue, int endValue, platform::TextLabel* _text,
                                        float duration);
    /// Asks for the double-gold advertisement.
    void ProcessDoubleGold();
    /// Doubles the total; the advertisement's reward.
    void DoubleGold();
    /// Pays out and goes home.
    void ProcessReward();
    /// Pays out and starts a new run.
    void PlayAgain();
    /// Shows `metres` as the best distance, marked as new or not.
    void ShowBest(int metres, bool isNew);

protected:
    void OnFirstFrame() override;
    void OnEnable() override { InitInfo(); }
    void OnDisable() override;

private:
    void PayOut();
    void EnableButtons(bool enable);
    // The five labels of the tally.
    std::array<platform::TextLabel*, 5> Labels() const {
        return {m_TxtGold, m_TxtFish, m_TxtTotal, m_TxtFToG, m_TxtHighScore};
    }

    // Set by the payout of this opening, so that home and play again pay once between them.
    bool m_Paid = false;
    // The total's own count-up has begun (its tween, while it runs).
    bool m_TotalCounting = false;
    bool m_DoubledEarly = false;
    platform::Ref<platform::Tween> m_TotalCount;
};
