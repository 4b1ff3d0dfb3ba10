#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/ease.h"

namespace platform {
class Button;
class GameObject;
class Image;
}  // namespace platform
class ItemTreasure;

/// The treasure dialogue: three rewards fly out of the opened chest to their places, and the
/// back button takes them to the bag button.
class Treasure : public platform::Component {
public:
    /// The live (open) treasure dialogue, or null.
    static Treasure* Instance();

    /// Rewards in one treasure.
    static constexpr int kRewardCount = 3;

    platform::Button* backBtton = nullptr;
    /// The dialogue's panel.
    platform::GameObject* child = nullptr;
    /// Names of the reward templates; at least one.
    std::vector<std::string> rewardTemplatesList;
    /// Where the rewards land: reward k of 3 on the anchor named "pos_3item_k".
    std::vector<platform::GameObject*> posList;
    float durationMove = 0.5f;
    float durationScale = 0.5f;
    platform::Ease easeStyleScale = platform::Ease::Linear;
    platform::Ease easeStyleRotate = platform::Ease::Linear;
    platform::Ease easeStyleMove = platform::Ease::Linear;
    /// The anchor of the reward being made.
    platform::GameObject* m_TransParent = nullptr;
    /// The rewards made, in order.
    std::vector<platform::Ref<platform::GameObject>> m_rewardList;
    /// The spinning rays behind the rewards.
    platform::Image* m_BgEffect = nullptr;

    /// Draws the three rewards of an opening and pays them (saved at once); the show that
    /// follows brings out exactly these.
    void DrawRewards();
    /// The rewards drawn and paid, still to be shown.
    const std::vector<std::string>& DrawnRewards() const { return m_Drawn; }
    /// Spins the rays and brings the rewards out; the chest calls it 1 s after it opened.
    void ShowRewardList();
    /// Spins the rays without end.
    void BGEffectAnim();
    /// Brings the three rewards out of the chest, 0.5 s apart, then shows the back button.
    platform::Task CreateRewardList();
    /// Flies `objReward` to `endPos`: out and growing (`delta` 1), or away to the bag (0).
    void DisplayReward(platform::GameObject& objReward, platform::GameObject& endPos, float delta);
    /// The reward has reached the bag: into the wallet, unless its opening paid it already.
    void ReceiveTreasure(platform::GameObject& objReward, ItemTreasure& itemReward);
    /// Takes every reward to the bag button.
    void HideReward();
    /// Destroys the rewards of the last opening.
    void ClearReward();

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::GameObject* Anchor(const std::string& name) const;
    void Close();

    std::vector<std::string> m_Drawn;
};
