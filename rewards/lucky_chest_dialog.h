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

/// The lucky-chest dialogue the gift box opens ("DialogueLuckyChest"): the player picks one of
/// the closed chests, it opens and one reward flies out; the back button takes it to the bag.
class DialogLuckyChest : public platform::Component {
public:
    /// The live (open) lucky chest, or null.
    static DialogLuckyChest* Instance();

    platform::Button* backBtton = nullptr;
    /// The hint asking for a pick.
    platform::GameObject* txtPick = nullptr;
    /// The dialogue's panel.
    platform::GameObject* child = nullptr;
    /// Names of the reward templates; at least one.
    std::vector<std::string> rewardTemplatesList;
    float durationMove = 0.5f;
    float durationScale = 0.5f;
    platform::Ease easeStyleScale = platform::Ease::Linear;
    platform::Ease easeStyleRotate = platform::Ease::Linear;
    platform::Ease easeStyleMove = platform::Ease::Linear;
    /// The spinning rays behind the chests.
    platform::Image* m_BgEffect = nullptr;
    /// The open chests; entry i belongs to chest button i.
    std::vector<platform::GameObject*> m_ListObjChestOpen;
    /// The closed chests.
    std::vector<platform::Button*> m_ListBtnChest;
    /// Where the reward lands: a chest named N gives it to the anchor named "pos_" + N.
    std::vector<platform::GameObject*> posList;
    /// The reward of this opening, or none.
    platform::Ref<platform::GameObject> m_ObjReward;

    /// The player picked `btnChest`.
    void ChestClick(platform::Button& btnChest);
    /// Opens the picked chest; no chest can be picked after it.
    void DisplayChest(platform::Button& targetButton);
    /// Every chest closed and pickable, the hint shown, the back button hidden; the opening's
    /// reward drawn and paid (saved at once).
    void InitChest();
    /// Brings the opening's reward out of `chestTrans` to `endPos`.
    void CreateReward(platform::GameObject& chestTrans, platform::GameObject& endPos);
    /// The reward this opening drew and paid, still in its chest; empty once it is out.
    const std::string& DrawnReward() const { return m_Drawn; }
    /// Spins the rays without end.
    void BGEffectAnim();
    /// Flies `objReward` to `endPos`: out and growing (`delta` 1), or away to the bag (0).
    void DisplayReward(platform::GameObject& objReward, platform::GameObject& endPos, float delta);
    /// Pays the reward into the wallet unless it was paid already.
    void ReceiveTreasure(platform::GameObject& objReward, ItemTreasure& itemReward);
    /// Takes the reward to the bag button.
    void HideReward();
    /// Destroys the reward.
    void ClearReward();

protected:
    void OnFirstFrame() override;
    void OnEnable() override { InitChest(); }
    void OnDisable() override;

private:
    void Close();
    void DrawReward();

    std::string m_Drawn;
};
