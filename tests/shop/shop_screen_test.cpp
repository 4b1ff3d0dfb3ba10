// The shop played through the real game: the menus, a tap on Shop, then taps on its tabs and
// cards, with the profile's bag set by hand.
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/game_settings.h"
#include "app/user_profile.h"
#include "monetisation/velo_in_app.h"
#include "platform/log/log.h"
#include "platform/settings/settings.h"
#include "platform/store/simulated_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/text_label.h"
#include "shop/item.h"
#include "shop/shop.h"
#include "shop/shop_item_list.h"
#include "tests/app/game_fixture.h"
#include "ui/convert_language.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/main_menu.h"
#include "ui/screens.h"
#include "ui/top_bar.h"
#include "ui/uis_manager.h"

using platform::Button;
using platform::GameObject;
using platform::RectTransform;
using platform::Ref;

namespace {

using Group = std::vector<Ref<GameObject>>;

std::vector<std::string> Boards(const char* kind, int from, int to) {
    std::vector<std::string> ids;
    for (int n = from; n <= to; ++n)
        ids.push_back(std::string("surf_") + kind + "_" + std::to_string(n));
    return ids;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ShopScreenTest : public GameFixture {
protected:
    ShopScreenTest() {
        // A store sheet goes away by itself, unbought, 0.2 s after it opens.
        settings.Set("store.sim.outcome", "cancel");
        settings.Set("store.sim.delay", 0.2);
        world.Services().settings = &settings;
        world.LoadSceneNow(kStartupScene);
        RunUntil(6);  // the main menu
        profile = UserProfile::Instance();
        dialogues = DialogueManager::Instance();
    }

    // The main menu's Shop button, then the slide.
    void OpenShop() {
        Tap(*MainMenu::Instance()->btnShop);
        InputFrames(36);
        shop = Shop::Instance();
        list = ShopItemList::Instance();
        ASSERT_NE(shop, nullptr);
        ASSERT_NE(list, nullptr);
    }
    void Tap(const Button& button) {
        const platform::Vector2 at =
            button.Object().GetComponent<RectTransform>()->ScreenRect().Center();
        PointerFrame(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        PointerFrame(SDL_MOUSEBUTTONUP, at.x, at.y);
    }
    // Scrolls the list until the card is at its top, so that a tap lands on it.
    void Reveal(const Item& item) {
        const auto* card = item.Object().GetComponent<RectTransform>();
        list->m_content->anchoredPosition.y = -card->anchoredPosition.y - list->margin;
        InputFrames(1);
    }
    Item* Offer(const std::string& id) const {
        for (const Group* group : {&list->itemsList, &list->goldsList, &list->diamondsList}) {
            for (const Ref<GameObject>& o : *group) {
                Item* item = o->GetComponent<Item>();
                if (item->m_Id == id) return item;
            }
        }
        return nullptr;
    }
    // Shows the group of `item` through its tab, after another one, so that its offers are
    // activated afresh.
    void ShowGroupOf(const Item& item) {
        Tap(Contains(list->goldsList, item) ? *list->btnItemsList : *list->btnGoldList);
        Tap(Contains(list->goldsList, item)      ? *list->btnGoldList
            : Contains(list->diamondsList, item) ? *list->btnDiamondList
                                                 : *list->btnItemsList);
    }
    static bool Contains(const Group& group, const Item& item) {
        return std::any_of(group.begin(), group.end(),
                           [&](const Ref<GameObject>& o) { return o.Get() == &item.Object(); });
    }
    static bool Shown(const Group& group) {
        return !group.empty() && std::all_of(group.begin(), group.end(),
                                             [](const auto& o) { return o->ActiveSelf(); });
    }
    static bool Hidden(const Group& group) {
        return std::none_of(group.begin(), group.end(),
                            [](const auto& o) { return o->ActiveSelf(); });
    }
    static std::string Picture(const Button* tab) {
        return tab->Object().GetComponent<platform::Image>()->sprite;
    }
    static bool LooksBought(const Item& item) {
        return item.m_Bought->ActiveSelf() && !item.m_Info->ActiveSelf() &&
               !item.btnItem->IsInteractable() && !item.btnBuy->IsInteractable();
    }
    static bool LooksBuyable(const Item& item) {
        return !item.m_Bought->ActiveSelf() && item.m_Info->ActiveSelf() &&
               item.btnItem->IsInteractable() && item.btnBuy->IsInteractable();
    }
    void Own(const std::vector<std::string>& ids) {
        profile->datas.itemsInBag = Join({"surf_default"}, ids);
    }
    platform::SimulatedStore* Store() const { return world.GetSystem<platform::SimulatedStore>(); }

    platform::Settings settings;
    UserProfile* profile = nullptr;
    DialogueManager* dialogues = nullptr;
    Shop* shop = nullptr;
    ShopItemList* list = nullptr;
};

}  // namespace

// The main menu's Shop and the top bar's two + lead to the shop over the menu, under the bar;
// its back button slides it away and gives every menu button back.
TEST_F(ShopScreenTest, OpensFromTheMenuAndTheTopBarAndTheBackButtonSlidesItAway) {
    MainMenu* menu = MainMenu::Instance();
    TopBar* bar = TopBar::Instance();
    const std::vector<Button*> everyButton{menu->btnGo,      menu->btnShop,      menu->btnQuest,
                                           menu->btnRank,    menu->btnBag,       bar->btnSettings,
                                           bar->btnShopGold, bar->btnShopDiamond};
    for (Button* entry : {menu->btnShop, bar->btnShopGold, bar->btnShopDiamond}) {
        SCOPED_TRACE(entry->Object().Name());
        Tap(*entry);
        EXPECT_FALSE(menu->btnGo->IsInteractable());
        InputFrames(36);
        shop = Shop::Instance();
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(UIsManager::Instance()->targetScreen->Name(), Screens::shop);
        EXPECT_EQ(shop->rectTran->anchoredPosition, (platform::Vector2{0, 0}));
        // The bar stays over the shop and the shop's frame starts below it.
        const auto rectOf = [](const GameObject& o, const char* child) {
            return o.GetTransform()
                .Find(child)
                ->Object()
                .GetComponent<RectTransform>()
                ->ScreenRect();
        };
        const platform::UIRect strip = rectOf(bar->Object(), "panel");
        EXPECT_TRUE(bar->Object().ActiveInHierarchy());
        EXPECT_GE(rectOf(shop->rectTran->Object(), "frame").y, strip.y + strip.height);

        Tap(*shop->backBtton);
        EXPECT_FALSE(shop->backBtton->IsInteractable());
        InputFrames(36);
        EXPECT_FALSE(UIsManager::Instance()->FindScreen(Screens::shop)->ActiveSelf());
        EXPECT_EQ(UIsManager::Instance()->targetScreen->Name(), Screens::main);
        EXPECT_EQ(shop->rectTran->anchoredPosition,
                  (platform::Vector2{static_cast<float>(shop->direction), 0}));
        EXPECT_TRUE(shop->backBtton->IsInteractable());
        for (const Button* b : everyButton) EXPECT_TRUE(b->IsInteractable()) << b->Object().Name();
    }
}

// The tabs show one group at a time, from its top, and mark their own button.
TEST_F(ShopScreenTest, EachTabShowsOnlyItsGroupFromTheTop) {
    OpenShop();
    EXPECT_TRUE(Shown(list->itemsList));
    EXPECT_TRUE(Hidden(list->goldsList));
    EXPECT_TRUE(Hidden(list->diamondsList));
    struct Step {
        Button* tab;
        const Group* shown;
    };
    for (const Step& step : {Step{list->btnGoldList, &list->goldsList},
                             Step{list->btnDiamondList, &list->diamondsList},
                             Step{list->btnItemsList, &list->itemsList},
                             Step{list->btnDiamondList, &list->diamondsList}}) {
        SCOPED_TRACE(step.tab->Object().Name());
        list->m_content->anchoredPosition.y = 5000;  // scrolled down as far as it goes
        InputFrames(1);
        Tap(*step.tab);
        InputFrames(1);
        for (const Group* group : {&list->itemsList, &list->goldsList, &list->diamondsList}) {
            EXPECT_EQ(Shown(*group), group == step.shown);
            EXPECT_EQ(Hidden(*group), group != step.shown);
        }
        for (Button* tab : {list->btnItemsList, list->btnGoldList, list->btnDiamondList}) {
            EXPECT_EQ(Picture(tab), tab == step.tab ? "tab_on" : "tab_off");
        }
        EXPECT_NEAR(list->m_content->anchoredPosition.y, 0, 0.01);
        // Only the long list of items has anything to scroll.
        EXPECT_EQ(list->m_Scrollbar->Object().ActiveSelf(), step.shown == &list->itemsList);
        // The shown cards sit side by side in rows, none over another.
        std::vector<platform::UIRect> cards;
        for (const Ref<GameObject>& o : *step.shown) {
            cards.push_back(o->GetComponent<RectTransform>()->Rect());
        }
        for (size_t a = 0; a < cards.size(); ++a) {
            for (size_t b = a + 1; b < cards.size(); ++b) {
                const bool apart = cards[a].x + cards[a].width <= cards[b].x ||
                                   cards[b].x + cards[b].width <= cards[a].x ||
                                   cards[a].y + cards[a].height <= cards[b].y ||
                                   cards[b].y + cards[b].height <= cards[a].y;
                EXPECT_TRUE(apart) << a << " and " << b;
            }
        }
        EXPECT_FLOAT_EQ(cards[0].y, cards[1].y);
    }
}

// Before the list's first frame there are no offers to show: the catalogue is then built and
// shows the items, whatever was asked for meanwhile (as the top bar's + does on a first visit).
TEST_F(ShopScreenTest, BuildingShowsTheItemsWhicheverGroupWasAskedFor) {
    UIsManager::Instance()->DisplayScreen(Screens::shop);
    while (!world.FindComponent<ShopItemList>()) InputFrames(1);
    list = world.FindComponent<ShopItemList>();
    ASSERT_TRUE(list->goldsList.empty());
    list->GoldListClick();
    InputFrames(1);
    EXPECT_TRUE(Shown(list->itemsList));
    EXPECT_TRUE(Hidden(list->goldsList));
    EXPECT_TRUE(Hidden(list->diamondsList));
    EXPECT_EQ(Picture(list->btnItemsList), "tab_on");
    EXPECT_EQ(Picture(list->btnGoldList), "tab_off");
    list->GoldListClick();  // once built, the tabs obey
    EXPECT_TRUE(Shown(list->goldsList));
    EXPECT_TRUE(Hidden(list->itemsList));
}

// The back key leaves the shop as its back button does, and does not ask to quit as well.
TEST_F(ShopScreenTest, TheBackKeyGoesBackToTheMenu) {
    OpenShop();
    BackKeyFrames();
    InputFrames(36);
    EXPECT_EQ(UIsManager::Instance()->targetScreen->Name(), Screens::main);
    EXPECT_FALSE(DialogueManager::Instance()->CheckEnableDialogue(DialogueString::quitDlg));
    EXPECT_TRUE(MainMenu::Instance()->btnGo->IsInteractable());
}

// The top bar's + opens the shop on the packs it stands beside, the first visit included.
TEST_F(ShopScreenTest, ThePlusOfTheGoldOrTheDiamondsOpensItsGroupOnAFirstVisit) {
    Tap(*TopBar::Instance()->btnShopDiamond);
    InputFrames(36);
    list = world.FindComponent<ShopItemList>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Shown(list->diamondsList));
    EXPECT_TRUE(Hidden(list->itemsList));
    EXPECT_EQ(Picture(list->btnDiamondList), "tab_on");
}

TEST_F(ShopScreenTest, OffersLookBoughtByWhatTheBagHolds) {
    OpenShop();
    const std::vector<std::string> everyBoard =
        Join(Boards("gold", 1, 18), Boards("diamond", 1, 5));
    struct Case {
        const char* name;
        std::vector<std::string> owned;
        std::vector<std::string> bought;
    };
    const Case cases[] = {
        {"new profile", {}, {}},
        {"gold boards 1-5", Boards("gold", 1, 5), Join(Boards("gold", 1, 5), {"pack_1"})},
        {"every board, no full pack id", everyBoard,
         Join(everyBoard, {"pack_1", "pack_2", "surf_full_pack"})},
        {"gold boards 6-18 alone", Boards("gold", 6, 18), Boards("gold", 6, 18)},
        {"pack ids and an accessory",
         {"gold_pack_1", "gold_pack_2", "diamond_pack_1", "pack_1", "pack_2", "surf_full_pack",
          "head_crown"},
         {"head_crown"}},
        {"gold and diamond packs with every board",
         Join(everyBoard, {"gold_pack_1", "gold_pack_3", "diamond_pack_2", "diamond_pack_4"}),
         Join(everyBoard, {"pack_1", "pack_2", "surf_full_pack"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Own(c.owned);
        for (Button* tab : {list->btnGoldList, list->btnDiamondList, list->btnItemsList}) {
            Tap(*tab);  // each group shown afresh
            const Group& group = tab == list->btnGoldList      ? list->goldsList
                                 : tab == list->btnDiamondList ? list->diamondsList
                                                               : list->itemsList;
            for (const Ref<GameObject>& o : group) {
                const Item& item = *o->GetComponent<Item>();
                const bool bought =
                    std::find(c.bought.begin(), c.bought.end(), item.m_Id) != c.bought.end();
                EXPECT_TRUE(bought ? LooksBought(item) : LooksBuyable(item)) << item.m_Id;
            }
        }
    }
}

// A card whose labels no longer hold a whole price or quantity cannot be tapped at all, and
// says so once.
TEST_F(ShopScreenTest, AnOfferWithABrokenPriceOnItsCardCannotBeBought) {
    OpenShop();
    struct Case {
        const char* id;
        const char* price;
        const char* quantity;
    };
    for (const Case& c : {Case{"surf_gold_1", "12.5", nullptr}, Case{"head_cap", "-200", nullptr},
                          Case{"gold_pack_2", "50", "-1500"}, Case{"pack_1", "", nullptr}}) {
        SCOPED_TRACE(c.id);
        Item& item = *Offer(c.id);
        item.m_TxtPrice->SetText(c.price);
        if (c.quantity) item.m_TxtQuantity->SetText(c.quantity);
        platform::LogCapture log;
        for (int shown = 0; shown < 2; ++shown) {
            ShowGroupOf(item);
            EXPECT_FALSE(item.btnItem->IsInteractable());
            EXPECT_FALSE(item.btnBuy->IsInteractable());
        }
        std::vector<std::string> lines = log.Lines(platform::LogLevel::Warning);
        std::erase_if(lines, [](const std::string& l) { return !l.starts_with("Shop:"); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.id), std::string::npos) << lines[0];
    }
    // The others are untouched.
    EXPECT_TRUE(LooksBuyable(*Offer("surf_gold_2")));
}

TEST_F(ShopScreenTest, TapsOpenTheDetailTheConfirmationOrTheStore) {
    OpenShop();
    Velo_InApp* inApp = Velo_InApp::GetInstance();
    ASSERT_TRUE(Velo_InApp::IsInitialized());
    constexpr const char* kDetail = DialogueString::itemDetailDlg;
    constexpr const char* kBuy = DialogueString::buyDlg;
    constexpr const char* kStore = "store";
    struct Case {
        const char* id;
        bool price;  // the price button, else the card's body
        const char* opens;
    };
    for (const Case& c :
         {Case{"pack_1", false, kDetail}, Case{"surf_gold_1", false, kDetail},
          Case{"surf_gold_1", true, kBuy}, Case{"surf_diamond_4", false, kDetail},
          Case{"head_crown", false, kDetail}, Case{"head_crown", true, kBuy},
          Case{"surf_full_pack", false, kDetail}, Case{"surf_full_pack", true, kStore},
          Case{"gold_pack_1", false, kBuy}, Case{"gold_pack_3", true, kBuy},
          Case{"diamond_pack_1", false, kStore}, Case{"diamond_pack_3", true, kStore}}) {
        SCOPED_TRACE(std::string(c.id) + (c.price ? " price" : " body"));
        Item& item = *Offer(c.id);
        ShowGroupOf(item);
        Reveal(item);
        inApp->m_ID.clear();
        Tap(c.price ? *item.btnBuy : *item.btnItem);
        InputFrames(1);  // a store sheet opens in the frame after the purchase starts
        EXPECT_EQ(shop->GetItemSelected(), &item);
        EXPECT_EQ(dialogues->CheckEnableDialogue(kDetail), c.opens == kDetail);
        EXPECT_EQ(dialogues->CheckEnableDialogue(kBuy), c.opens == kBuy);
        EXPECT_EQ(Store()->Sheet() != nullptr, c.opens == kStore);
        EXPECT_EQ(inApp->m_ID, c.opens == kStore ? c.id : "");
        for (const char* name : {kDetail, kBuy}) {
            if (dialogues->CheckEnableDialogue(name)) dialogues->DisplayDialogue(name, 0);
        }
        RunUntil(world.Time().Time() + 0.6);  // the dialogue has shrunk, the sheet has gone
    }

    // An offer that gives money has nothing to show or buy from its body.
    Item& odd = *Offer("diamond_pack_2");
    odd.receiveType = ItemType::Money;
    ShowGroupOf(odd);
    inApp->m_ID.clear();
    Tap(*odd.btnItem);
    InputFrames(1);
    EXPECT_EQ(shop->GetItemSelected(), &odd);
    EXPECT_FALSE(dialogues->CheckEnableDialogue(kDetail));
    EXPECT_FALSE(dialogues->CheckEnableDialogue(kBuy));
    EXPECT_EQ(Store()->Sheet(), nullptr);
    EXPECT_EQ(inApp->m_ID, "");
}

// The full pack bought in the store marks the shown boards at once; a list hidden meanwhile
// shows it when it comes back.
TEST_F(ShopScreenTest, TheFullPackMarksShownOffersAtOnceAndHiddenOnesWhenShown) {
    OpenShop();
    settings.Set("store.sim.outcome", "approve");
    Item& pack = *Offer("surf_full_pack");
    const std::vector<std::string> marked{"surf_gold_7", "surf_diamond_5", "pack_1", "pack_2",
                                          "surf_full_pack"};
    ASSERT_TRUE(LooksBuyable(pack));
    Tap(*pack.btnBuy);
    RunUntil(world.Time().Time() + 0.5);
    for (const std::string& id : marked) EXPECT_TRUE(LooksBought(*Offer(id))) << id;
    EXPECT_TRUE(LooksBuyable(*Offer("head_cap")));

    // Again from an empty bag, with the items hidden while the pack arrives.
    Own({});
    shop->UpdateItemBought();
    for (const std::string& id : marked) ASSERT_TRUE(LooksBuyable(*Offer(id))) << id;
    Tap(*list->btnGoldList);
    Shop::BuyFullPack("surf_full_pack");
    for (const std::string& id : marked) EXPECT_TRUE(LooksBuyable(*Offer(id))) << id;
    EXPECT_TRUE(LooksBuyable(*Offer("gold_pack_1")));
    Tap(*list->btnItemsList);
    for (const std::string& id : marked) EXPECT_TRUE(LooksBought(*Offer(id))) << id;
}

TEST_F(ShopScreenTest, ANewLanguageReachesShownOffersAtOnceAndHiddenOnesWhenShown) {
    OpenShop();
    profile->SetLanguage(Language::Country::Vietnam);
    shop->UpdateItemLanguage();
    EXPECT_EQ(Offer("surf_gold_3")->m_TxtItemName->Text(), "Ván vàng 3");
    EXPECT_EQ(Offer("gold_pack_1")->m_TxtItemName->Text(), "Gold Pouch");  // hidden
    Tap(*list->btnGoldList);
    EXPECT_EQ(Offer("gold_pack_1")->m_TxtItemName->Text(), "Túi vàng");
}

// Every label of the screen and of every card holds its longest text in either language.
TEST_F(ShopScreenTest, NoTextOverflowsItsBoxInEitherLanguage) {
    OpenShop();
    ASSERT_EQ(TTF_Init(), 0);
    struct Closer {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    std::vector<const platform::TextLabel*> labels;
    std::vector<GameObject*> open{&shop->Object()};
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        if (auto* label = o->GetComponent<platform::TextLabel>()) labels.push_back(label);
        for (platform::Transform* child : o->GetTransform().Children()) {
            open.push_back(&child->Object());
        }
    }
    ASSERT_GT(labels.size(), 100u);
    for (const platform::TextLabel* label : labels) {
        std::vector<std::string> texts{label->Text()};
        if (const auto* both = label->Object().GetComponent<ConvertLanguage>()) {
            texts = {both->languages.english, both->languages.vietnamese};
        }
        const char* file =
            label->bold ? game_settings::kFontBold.fallback : game_settings::kFontRegular.fallback;
        std::unique_ptr<TTF_Font, Closer> font(
            TTF_OpenFont(file, static_cast<int>(label->fontSize + 0.5f)));
        ASSERT_NE(font, nullptr) << file;
        const platform::Vector2 box = label->Object().GetComponent<RectTransform>()->Size();
        for (const std::string& text : texts) {
            int width = 0;
            int height = 0;
            ASSERT_EQ(TTF_SizeUTF8(font.get(), text.c_str(), &width, &height), 0);
            // The outline reaches 3 units past the letters on each side.
            EXPECT_LE(width + 6, box.x) << label->Object().Path() << " \"" << text << "\"";
            EXPECT_LE(height, box.y + 6) << label->Object().Path() << " \"" << text << "\"";
        }
    }
    TTF_Quit();
}
