/*
 * Builds in code the object trees of the timed rewards: the reward pictures, the menu chest and
 * three dialogues. RegisterRewardTemplates stores a builder under each template name, and the
 * builder runs later, when the world is asked for that template. A builder lays out the objects,
 * adds the component that drives them and wires its fields to the parts just made. Reward names
 * and prices come from RewardData, so the names a dialogue draws from are the names registered
 * here. Object names matter too, since the dialogues find their landing anchors by name.
 */
#include "rewards/reward_templates.h"

#include <string>

#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "rewards/chest_timer.h"
#include "rewards/gift_box_templates.h"
#include "rewards/lucky_chest_dialog.h"
#include "rewards/reward_data.h"
#include "rewards/treasure.h"
#include "rewards/treasure_item.h"
#include "rewards/treasure_warning_dialog.h"
#include "ui/dialogue_string.h"
#include "ui/game_texts.h"
#include "ui/menu_templates.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::World;
using F = UiFactory;

constexpr float kRewardSize = 210;
// Rewards come out of the chest small and grow to full size.
constexpr float kRewardStartScale = 0.3f;
constexpr Color kDiamondBlue = Color::FromRGBA8(150, 232, 255);

// Keeps the order and any duplicates of the data; a name listed twice takes up two places in the
// draw.
std::vector<std::string> RewardNames(const RewardData& data) {
    std::vector<std::string> names;
    for (const RewardKind& reward : data.rewards) names.push_back(reward.name);
    return names;
}

// A reward: its picture (named like the template) and its amount under it.
GameObject& BuildReward(World& world, const RewardKind& kind) {
    GameObject& root =
        F::Rect(world, nullptr, kind.name, F::At({0.5f, 0.5f}, {0, 0}, {kRewardSize, kRewardSize}));
    F::AddImage(root, kind.name);
    // At 0.3 of 210 the picture starts about 63 units wide. DisplayReward is what brings it to
    // full size, so a clone placed without a flight stays small.
    root.GetTransform().localScale = {kRewardStartScale, kRewardStartScale, 1};
    auto& item = root.AddComponent<ItemTreasure>();
    item.receiveType = kind.receiveType;
    // The item gets no number here: the amount goes into the caption's text alone.
    item.m_txtQuantity = &F::Caption(world, root, "txtQuantity", std::to_string(kind.amount), 58,
                                     kind.receiveType == ItemType::Diamond ? kDiamondBlue : F::Gold,
                                     F::At({0.5f, 0}, {0, -24}, {240, 76}));
    return root;
}

// The chest on the main menu: the glow behind it, the burst while it stands open, the chest
// itself as its button, and the countdown under it.
GameObject& BuildChest(World& world, const GameTexts&) {
    // Left of the penguin, under the top bar, where a thumb finds it.
    GameObject& root =
        F::Rect(world, nullptr, kMenuChestTemplate, F::At({0.5f, 1}, {-355, -360}, {280, 280}));
    auto& chest = root.AddComponent<ChestTimer>();
    chest.msToWait = RewardData::Of(world).chestWaitMs;
    // Glow and burst are created before the button, so they lie behind it. Both start hidden, and
    // ChestTimer receives them to show when it needs them.
    GameObject& glow = F::Rect(world, &root, "glow", F::At({0.5f, 0.5f}, {0, 0}, {370, 370}));
    F::AddImage(glow, "chest_glow");
    glow.SetActive(false);
    chest.m_EffectTreasureClose = &glow;
    GameObject& burst = F::Rect(world, &root, "burst", F::At({0.5f, 0.5f}, {0, 20}, {380, 380}));
    F::AddImage(burst, "chest_burst");
    burst.SetActive(false);
    chest.m_EffectTreasureOpen = &burst;
    platform::Button& button = F::MakeButton(world, &root, "btnChest", "chest_closed",
                                             F::At({0.5f, 0.5f}, {0, 0}, {250, 250}));
    chest.chestButton = &button;
    // The cast gives null if the button's graphic is not an Image, hence the check before
    // preserveAspect is set.
    chest.m_TreasureImage = dynamic_cast<platform::Image*>(button.TargetGraphic());
    if (chest.m_TreasureImage) chest.m_TreasureImage->preserveAspect = true;
    // Closed comes first, then open; the first entry is the sprite the button was made with.
    chest.m_TreasureSprite = {"chest_closed", "chest_open"};
    chest.m_ChestTimer = &F::Caption(world, root, "txtChestTimer", "", 46, F::Cream,
                                     F::At({0.5f, 0}, {0, -10}, {300, 70}));
    return root;
}

// A wide button with its caption.
platform::Button& Wide(World& world, GameObject& panel, const char* name, const char* sprite,
                       const Language& caption, platform::Vector2 at, float width) {
    platform::Button& button =
        F::MakeButton(world, &panel, name, sprite, F::At({0.5f, 0}, at, {width, 150}));
    F::Localized(world, button.Object(), "txtCaption", caption, 56, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 14}, {width - 50, 110}));
    return button;
}

// The rays that spin behind a dialogue's rewards.
platform::Image& Rays(World& world, GameObject& panel, platform::Vector2 at, float size) {
    GameObject& rays = F::Rect(world, &panel, "rays", F::At({0.5f, 0.5f}, at, {size, size}));
    return F::AddImage(rays, "rays", Color{1, 1, 1, 0.8f});
}

GameObject& BuildTreasure(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    // DialogueFrame sets panel to the area that takes the content. The component sits on the root,
    // while child points to the panel, which Close hands to the dialogue manager.
    GameObject& root = F::DialogueFrame(world, DialogueString::treasureDlg,
                                        texts.Get("chest.treasure_title"), 1100, 0.6f, panel);
    auto& treasure = root.AddComponent<Treasure>();
    treasure.child = panel;
    treasure.m_BgEffect = &Rays(world, *panel, {0, 60}, 760);
    treasure.rewardTemplatesList = RewardNames(RewardData::Of(world));
    treasure.backBtton = &Wide(world, *panel, "btnCollect", "btn_primary",
                               texts.Get("chest.collect"), {0, 150}, 480);
    // Last in the panel, so that the rewards fly over everything else on it.
    for (int k = 1; k <= Treasure::kRewardCount; ++k) {
        // The numbers start at 1, as CreateRewardList looks the anchors up by index plus one. A k
        // of 1, 2 and 3 gives x = -270, 0 and 270, a row centred for three, at the same height of
        // 60 as the rays. The anchor has no picture; it just marks a place.
        GameObject& anchor = F::Rect(world, panel, "pos_3item_" + std::to_string(k),
                                     F::At({0.5f, 0.5f}, {(k - 2) * 270.0f, 60}, {10, 10}));
        treasure.posList.push_back(&anchor);
    }
    return root;
}

GameObject& BuildOpenNow(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    GameObject& root = F::DialogueFrame(world, DialogueString::warningTreasureDlg,
                                        texts.Get("chest.open_now_title"), 1100, 0.6f, panel);
    auto& dialog = root.AddComponent<DialogWarningTreasure>();
    dialog.child = panel;
    // The price of a whole wait, copied when the dialogue is built.
    dialog.diamondSpend = RewardData::Of(world).openNowDiamonds;
    GameObject& icon = F::Rect(world, panel, "icon", F::At({0.5f, 0.5f}, {0, 200}, {260, 260}));
    F::AddImage(icon, "dialog_open_now_icon").preserveAspect = true;
    F::Localized(world, *panel, "txtTimeCaption", texts.Get("chest.time_left"), 50, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 20}, {760, 80}));
    dialog.m_TxtTimeChest = &F::Caption(world, *panel, "m_TxtTimeChest", "", 76, F::Gold,
                                        F::At({0.5f, 0.5f}, {0, -65}, {600, 100}));
    F::Localized(world, *panel, "txtPriceCaption", texts.Get("chest.open_now_price"), 46, F::Cream,
                 F::At({0.5f, 0.5f}, {0, -160}, {780, 76}));
    GameObject& price = F::Rect(world, panel, "price", F::At({0.5f, 0.5f}, {0, -250}, {300, 100}));
    GameObject& gem = F::Rect(world, &price, "icon", F::At({0, 0.5f}, {50, 0}, {90, 90}));
    F::AddImage(gem, "icon_diamond");
    F::Place number = F::At({0, 0.5f}, {110, 0}, {190, 100});
    // With the pivot on its left edge the number's box starts at 110 in the price row and, being
    // 190 wide, ends at 300, the width of the row. Together with the left alignment this keeps the
    // digits beside the gem, however many there are.
    number.pivot = {0, 0.5f};
    dialog.m_TxtDiamond = &F::Caption(world, price, "m_TxtDiamond", "0", 72, kDiamondBlue, number);
    dialog.m_TxtDiamond->alignment = platform::TextAlignment::MiddleLeft;
    // The two buttons stand 400 apart and are 360 wide, which leaves a gap of 40 between them.
    dialog.btnCancel = &Wide(world, *panel, "btnCancel", "btn_secondary", texts.Get("chest.cancel"),
                             {-200, 150}, 360);
    dialog.btnOpenNow = &Wide(world, *panel, "btnOpenNow", "btn_primary",
                              texts.Get("chest.open_now"), {200, 150}, 360);
    return root;
}

GameObject& BuildLuckyChest(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    GameObject& root = F::DialogueFrame(world, DialogueString::luckyChestGame,
                                        texts.Get("chest.lucky_title"), 1200, 0.6f, panel);
    auto& lucky = root.AddComponent<DialogLuckyChest>();
    lucky.child = panel;
    lucky.m_BgEffect = &Rays(world, *panel, {0, 20}, 760);
    // The hint: its line, and the glove pointing down at the chests.
    GameObject& hint = F::Rect(world, panel, "txtPick", F::At({0.5f, 0.5f}, {0, 230}, {800, 330}));
    F::Localized(world, hint, "txtCaption", texts.Get("chest.pick"), 56, F::Cream,
                 F::At({0.5f, 1}, {0, -55}, {760, 100}));
    GameObject& hand = F::Rect(world, &hint, "icon", F::At({0.5f, 0}, {0, 90}, {200, 200}));
    F::AddImage(hand, "pick_hint").preserveAspect = true;
    lucky.txtPick = &hint;
    for (int k = 1; k <= 3; ++k) {
        // ChestClick puts "pos_" before this name to find the anchor, so the names here and in the
        // anchor loop below must change together. DisplayChest also tells the chests apart by
        // name, so they must differ.
        const std::string name = "btnChest_" + std::to_string(k);
        const float x = (k - 2) * 280.0f;
        // The open chest has the place and size of the closed one, at x = -280, 0 or 280, so
        // swapping them looks like a lid opening. Both are added in the same turn of the loop,
        // which keeps entry i of one list matched to entry i of the other.
        GameObject& open = F::Rect(world, panel, "open_" + std::to_string(k),
                                   F::At({0.5f, 0.5f}, {x, -90}, {250, 250}));
        F::AddImage(open, "lucky_chest_open").preserveAspect = true;
        open.SetActive(false);
        lucky.m_ListObjChestOpen.push_back(&open);
        platform::Button& chest = F::MakeButton(world, panel, name, "lucky_chest_closed",
                                                F::At({0.5f, 0.5f}, {x, -90}, {250, 250}));
        if (auto* image = dynamic_cast<platform::Image*>(chest.TargetGraphic())) {
            image->preserveAspect = true;
        }
        lucky.m_ListBtnChest.push_back(&chest);
    }
    lucky.rewardTemplatesList = RewardNames(RewardData::Of(world));
    lucky.backBtton = &Wide(world, *panel, "btnCollect", "btn_primary", texts.Get("chest.collect"),
                            {0, 150}, 480);
    // Last in the panel, so that the reward flies over the chests; high enough that its amount
    // clears the open lid.
    for (int k = 1; k <= 3; ++k) {
        // Same x as the chest of that number, but 330 higher: 240 against -90.
        GameObject& anchor = F::Rect(world, panel, "pos_btnChest_" + std::to_string(k),
                                     F::At({0.5f, 0.5f}, {(k - 2) * 280.0f, 240}, {10, 10}));
        lucky.posList.push_back(&anchor);
    }
    return root;
}

}  // namespace

void RegisterRewardTemplates(World& world) {
    for (const RewardKind& kind : RewardData::Of(world).rewards) {
        // kind is captured by value because the builder outlives this loop.
        world.RegisterTemplate(kind.name,
                               [kind](World& w) -> GameObject& { return BuildReward(w, kind); });
    }
    // The texts are fetched inside the builder, when the object is made, and not at registration.
    world.RegisterTemplate(kMenuChestTemplate,
                           [](World& w) -> GameObject& { return BuildChest(w, GameTexts::Of(w)); });
    world.RegisterTemplate(DialogueString::treasureDlg, [](World& w) -> GameObject& {
        return BuildTreasure(w, GameTexts::Of(w));
    });
    world.RegisterTemplate(DialogueString::warningTreasureDlg, [](World& w) -> GameObject& {
        return BuildOpenNow(w, GameTexts::Of(w));
    });
    world.RegisterTemplate(DialogueString::luckyChestGame, [](World& w) -> GameObject& {
        return BuildLuckyChest(w, GameTexts::Of(w));
    });
    // Just the dialogues go into the catalogue; the reward pictures and the menu chest are plain
    // templates. The names must equal those registered above.
    UiCatalogue& catalogue = UiCatalogue::Of(world);
    for (const char* name : {DialogueString::treasureDlg, DialogueString::warningTreasureDlg,
                             DialogueString::luckyChestGame}) {
        catalogue.AddDialogue(name);
    }
    RegisterGiftBoxTemplates(world);
}
