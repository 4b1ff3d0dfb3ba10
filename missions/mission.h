#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/component.h"
#include "shop/item_type.h"

namespace platform {
class Button;
class GameObject;
class Image;
}  // namespace platform
class MissionData;
class UserProfile;

/// One row of the quest screen: a mission, its reward, and the claim button that pays it once
/// the profile has recorded the mission.
class Mission : public platform::Component {
public:
    /// The id the profile records when the goal is reached.
    std::string id;
    /// The reward's currency: Gold or Diamond.
    ItemType type = ItemType::Gold;
    /// The reward's amount.
    int32_t reward = 0;
    platform::Button* rewardButton = nullptr;
    /// The reward display (its currency and amount).
    platform::GameObject* rewardQuest = nullptr;
    /// The mark that shows the reward as taken.
    platform::GameObject* textRecieve = nullptr;
    /// The row's backdrop, whose look follows the state; may be null.
    platform::Image* imgRow = nullptr;
    std::string sprNotComplete;
    std::string sprReadyToReceive;
    std::string sprReceived;

    /// The profile's record for `missionId`, letter case ignored; null when there is none.
    static MissionData* FindRecord(UserProfile& profile, const std::string& missionId);

    /// Locked: the reward shows, the button does not work.
    void NotComplete();
    /// Unlocked: the button pays the reward.
    void ReadyToReceive();
    /// Taken: the mark shows in place of the reward.
    void SetToReceived();
    /// Marks the record taken and pays, in one step, only while the record waits for its
    /// reward; anything else pays nothing.
    void GetReward();

protected:
    void OnFirstFrame() override;

private:
    void Show(bool reward, bool received, bool interactable, const std::string& look);
};
