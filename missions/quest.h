#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "shop/item_type.h"

namespace platform {
class Button;
class RectTransform;
class TextLabel;
}  // namespace platform
class Mission;
class UIsManager;

/// The quest screen "Quest": one row per mission, how many are unlocked out of how many there
/// are, and the back button. It slides in over the main menu and out again.
class Quest : public platform::Component {
public:
    /// The live quest screen, or null while it has never been shown.
    static Quest* Instance();

    platform::Button* backBtton = nullptr;
    /// The rows, in screen order.
    std::vector<Mission*> listMissions;
    /// How many missions the profile has recorded.
    platform::TextLabel* txMissionCounter = nullptr;
    /// "/ " and the number of rows.
    platform::TextLabel* txtTotalMission = nullptr;
    /// The panel that slides.
    platform::RectTransform* rectTran = nullptr;
    /// Where the hidden panel rests, in reference units along x; further out on screens wider
    /// than that, so that it rests out of sight.
    int direction = 1100;
    /// The screen manager; looked up when first needed.
    platform::Ref<UIsManager> mUIs;

    /// Answers the screen manager's "PlayAnimation" and "StopAnimation".
    Quest();
    /// Every row from the profile's records, then the counter.
    void UpdateList();
    /// The number of recorded missions, taken or not.
    void UpdateMissionCounter();
    /// Pays a mission's reward into the wallet; the wallet's refresh writes the profile.
    void SendReward(ItemType receiveType, int reward);
    /// Slides the panel in.
    void PlayAnimation();
    /// Slides the panel out, then hides the screen.
    void StopAnimation();

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    UIsManager* Screens();
    float HiddenX() const;
};
