#pragma once

#include <array>
#include <string>

namespace platform {
class Image;
class TextLabel;
}  // namespace platform
class PenguinGender;

/// The top of the bag: the player's name, the two penguins to choose from, and the outfit
/// preview. A plain record held by the bag; everything it points at lives under the bag's screen.
/// Each choice goes into the profile, is written at once, and redraws the menu penguin.
class UserInfo {
public:
    /// The player's name.
    platform::TextLabel* userName = nullptr;
    /// The two choosers; index 0 and 1 are the two penguins.
    std::array<PenguinGender*, 2> gender{};
    /// The previews of the equipped surfboard, head item and scarf.
    platform::Image* imgSurf = nullptr;
    platform::Image* imgHeadItem = nullptr;
    platform::Image* imgScarf = nullptr;
    /// The penguin of the preview.
    platform::Image* imgPenguin = nullptr;
    /// The preview's penguin sprite for each gender.
    std::array<std::string, 2> penguinSprites;

    /// The name label shows `_name`.
    void UpdateUsername(const std::string& _name);
    /// Selects penguin `gend`; anything but 0 or 1 selects the second penguin.
    void UpdateGend(int gend);
    /// Equips the surfboard of this sprite; an empty name does nothing.
    void UpdateSurf(const std::string& sprite);
    /// Equips the head item of this sprite; an empty name does nothing.
    void UpdateHeadItem(const std::string& sprite);
    /// Equips the scarf of this sprite; an empty name does nothing.
    void UpdateScarf(const std::string& sprite);
    /// Takes off the head item and the scarf; the surfboard stays.
    void ResetPhuKien();
    /// The preview's penguin shows `sprite`.
    void UpdatePengin(const std::string& sprite);
};
