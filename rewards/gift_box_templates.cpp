#include "rewards/gift_box_templates.h"

#include "platform/ui/outline.h"
#include "rewards/gift_box.h"
#include "rewards/gift_box_timer.h"
#include "ui/game_texts.h"
#include "ui/menu_templates.h"
#include "ui/ui_factory.h"

using platform::Color;
using platform::GameObject;
using platform::World;
using F = UiFactory;

namespace {

// On the right of the menu, above the Bag button and level with the chest on the left; its
// caption stays clear of the Bag button's top and of the board's tip.
GameObject& BuildGiftBox(World& world) {
    const GameTexts& texts = GameTexts::Of(world);
    GameObject& root =
        F::Rect(world, nullptr, kMenuGiftBoxTemplate, F::At({0.5f, 0}, {390, 975}, {220, 220}));
    auto& timer = root.AddComponent<GiftBoxTimer>();

    platform::Button& button = F::MakeButton(world, &root, "btnGiftBox", "btn_round", F::Fill());
    button.Object().AddComponent<GiftBox>();
    // Waiting, the button dims less than the default so that the countdown on it still reads.
    button.looks.disabledColor = Color::FromRGBA8(190, 185, 215, 200);
    timer.btnGiftBox = &button;

    GameObject& gift =
        F::Rect(world, &button.Object(), "imgGiftBox", F::At({0.5f, 0.5f}, {0, 6}, {150, 150}));
    F::AddImage(gift, "gift_box").preserveAspect = true;
    timer.imgGiftBox = &gift;

    GameObject& badge =
        F::Rect(world, &button.Object(), "m_ViewAds", F::At({1, 1}, {-28, -20}, {96, 96}));
    F::AddImage(badge, "watch_badge").preserveAspect = true;
    timer.m_ViewAds = &badge;

    timer.m_GiftTimer = &F::Caption(world, button.Object(), "m_GiftTimer", "", 40, F::Cream,
                                    F::At({0.5f, 0.5f}, {0, 4}, {200, 80}));

    // Narrower than the gap to the chest and the board, like the captions of the round buttons.
    F::Localized(world, root, "txtCaption", texts.Get("gift.caption"), 40, F::Cream,
                 F::At({0.5f, 0}, {0, -40}, {250, 70}));
    return root;
}

}  // namespace

void RegisterGiftBoxTemplates(World& world) {
    world.RegisterTemplate(kMenuGiftBoxTemplate,
                           [](World& w) -> GameObject& { return BuildGiftBox(w); });
}
