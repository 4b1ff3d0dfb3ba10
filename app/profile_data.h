#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/mission_data.h"
#include "app/time_system.h"
#include "ui/language.h"

/// The player's whole persistent state; stored as one JSON object under "skull".
class ProfileData {
public:
    bool saved = false;
    bool merged = false;
    int64_t versionCode = 0;
    std::string user_Name = "Penguin";
    int32_t user_Gold = 1000;
    int32_t user_Diamond = 100;
    int32_t sound = 1;
    std::string surfID = "surf_default";
    std::string scarfID;
    std::string headItemID;
    int32_t gender = 1;
    int32_t gamePlayed = 0;
    int32_t highestPoint = 0;
    int32_t surfBought = 0;
    Language::Country country = Language::Country::England;
    std::vector<std::string> itemsInBag;
    TimeSystem timer;
    std::vector<MissionData> missions;

    /// The stored text: the keys in declaration order, no white space.
    std::string SaveToString() const;
    /// A record read from stored text; missing keys keep their defaults, unknown keys are
    /// ignored. Empty when the text is not a JSON object; `error` then tells why. `rejected`
    /// counts the stored values of the wrong type or range that kept their defaults.
    static std::optional<ProfileData> CreateFromJson(std::string_view jsons,
                                                     std::string* error = nullptr,
                                                     int* rejected = nullptr);

    /// The penguin variant to show: the first for 0, the second for any other stored value.
    int PenguinIndex() const { return gender == 0 ? 0 : 1; }

    /// The stored keys, in order.
    template <class V>
    void Fields(V& v) {
        v("saved", saved);
        v("merged", merged);
        v("versionCode", versionCode);
        v("user_Name", user_Name);
        v("user_Gold", user_Gold);
        v("user_Diamond", user_Diamond);
        v("sound", sound);
        v("surfID", surfID);
        v("scarfID", scarfID);
        v("headItemID", headItemID);
        v("gender", gender);
        v("gamePlayed", gamePlayed);
        v("highestPoint", highestPoint);
        v("surfBought", surfBought);
        v("country", country);
        v("itemsInBag", itemsInBag);
        v("timer", timer);
        v("missions", missions);
    }
};
