#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/scene/world.h"

/// Templates another folder may register to put its part on the main menu: cloned under the
/// main screen when the screen is built.
inline constexpr const char* kMenuChestTemplate = "TreasureChest";
inline constexpr const char* kMenuGiftBoxTemplate = "GiftBox";

/// Registers the templates of the menu layer: the screens "Splash", "Main", "TopBar" and
/// "DialogueManager", the loading overlay "Loading", and the menus' own dialogues (quit,
/// settings, warning, user name), each with the screen and dialogue catalogue; their texts come
/// from the world's GameTexts.
void RegisterMenuTemplates(platform::World& world);

/// Registers `name` as a dialogue that is still to come: its frame, its title, "Coming soon"
/// and a close button. A folder whose dialogue is not built yet registers it this way.
void RegisterDialogueShell(platform::World& world, const char* name);

/// The outfit sprites the menu penguin can wear, by name (= item id).
struct OutfitSprites {
    std::vector<std::string> surfs;
    std::vector<std::string> headItems;
    std::vector<std::string> scarves;
    /// Every surfboard id, and the head items ("head_…") and scarves ("scarf_…") in `folder`.
    static OutfitSprites Find(const std::filesystem::path& folder);
};

/// Builds the menu scene: the camera, the background with the penguin in `sprites`, and the
/// screen manager on its canvas.
void BuildMenuScene(platform::World& world, const OutfitSprites& sprites);
