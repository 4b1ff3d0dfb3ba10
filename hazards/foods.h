#pragma once

#include <cstdint>
#include <string>

#include "hazards/multicast_delegates.h"
#include "platform/scene/ref.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

class GamePlay;

/// Identity of a fish template.
enum class FoodIDs : int32_t { none = 0, fish_1 = 1, fish_2 = 2, fish_3 = 3, fish_4 = 4 };

/// A falling fish: eaten for gold by the penguin, or missed at the boundary.
class Foods : public MulticastDelegates {
public:
    /// Identity of the template it was cloned from.
    FoodIDs foodID = FoodIDs::none;
    /// Gold for eating it.
    int32_t points = 1;
    /// The pop-up shown when eaten; cloned where it stands. A hidden child of the fish.
    platform::GameObject* effect = nullptr;
    /// Template that `effect` was built from; each pop-up is a fresh copy of it.
    std::string effectTemplate;
    /// Played where the fish was eaten; hangs, hidden, under the fish between uses.
    platform::GameObject* eatEffect = nullptr;
    /// Cached transform of the fish.
    platform::Transform* trans = nullptr;
    /// The fish falls only while set.
    bool allowMove = false;
    /// The run HUD, looked up at each InitFood.
    platform::Ref<GamePlay> m_GamePlay;
    /// Set once eaten or missed.
    bool dead = false;
    /// Last computed velocity in units per second.
    platform::Vector3 velocity{0, -1, 0};
    /// The fixed start position; zero until the first InitFood.
    platform::Vector3 defaultPos;

    /// Prepares the fish for release.
    void InitFood();
    /// Stops it and deactivates its object.
    void Dead();
    /// After `time` s, hangs the eat effect under the fish again, hidden.
    platform::Task SetParentForEffect(float time);

protected:
    void OnPhysicsStep() override;
    void OnTriggerContact(platform::GameObject& other) override;

private:
    /// Takes the eat effect back under the fish, hidden.
    void HangEatEffect();
    /// Plays the eat effect where the fish is, at the scene root.
    void PlayEatEffect();
    /// A copy of the pop-up rises from where `effect` stands and goes.
    void ShowPopUp();
};
