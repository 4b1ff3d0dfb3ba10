#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/current_world.h"
#include "app/profile_data.h"
#include "app/user_profile.h"
#include "monetisation/velo_in_app.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "platform/storage/key_value_store.h"
#include "shop/item.h"
#include "shop/purchase_templates.h"
#include "shop/shop.h"
#include "tests/support/test_files.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/ui_factory.h"

// An offer as the shop puts it on its card: its kinds and the texts of its labels.
struct OfferCard {
    OfferCard(std::string id, ItemType receive, ItemType buy, std::string price,
              std::string quantity = "")
        : id(std::move(id)),
          receive(receive),
          buy(buy),
          price(std::move(price)),
          quantity(std::move(quantity)) {}

    std::string id;
    ItemType receive;
    ItemType buy;
    std::string price;
    std::string quantity;
};

// The purchase dialogues without the menus: a profile on a fresh store, the store approving
// every purchase 0.2 s after it opens, a shop holding the selected offer, and a dialogue manager
// with the three dialogues. No top bar and no screen manager, so a purchase must save and guard
// its buttons by itself.
class PurchaseFixture : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60;

    PurchaseFixture() {
        platform::WorldServices& s = world.Services();
        s.store = store.get();
        s.headless = true;
        s.assets = std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets";
        s.settings = &settings;
        settings.Set("store.sim.outcome", "approve");
        settings.Set("store.sim.delay", 0.2);
        RegisterPurchaseTemplates(world);
        profile = &world.CreateObject("UserProfile").AddComponent<UserProfile>();
        inApp = &world.CreateObject("Velo_InApp").AddComponent<Velo_InApp>();
        inApp->consumables = {{"surf_full_pack", "", 0, ""}, {"gems_500", "", 500, ""}};
        inApp->nonconsumables.clear();
        shop = &world.CreateObject("Shop").AddComponent<Shop>();
        dialogues = &world.CreateObject("DialogueManager").AddComponent<DialogueManager>();
        dialogues->m_DialogueData = {DialogueString::itemDetailDlg, DialogueString::buyDlg,
                                     DialogueString::warningBuyDlg};
        world.RunFrame(kStep);    // a new profile, the dialogues cloned, the store asked
        profile->CancelInvoke();  // no menus to go to
        RunFor(0.6);              // the store is ready
    }

    void RunFor(double seconds) {
        const double end = world.Time().Time() + seconds;
        while (world.Time().Time() + platform::GameTime::Epsilon < end) world.RunFrame(kStep);
    }

    // A card of the shop's list with the offer's labels and buttons, activated as a clone is.
    Item& Offer(const OfferCard& offer) {
        using F = UiFactory;
        platform::GameObject& card = F::Rect(world, nullptr, "offer_" + offer.id, F::Fill());
        card.SetActive(false);
        Item& item = card.AddComponent<Item>();
        item.m_Id = offer.id;
        item.receiveType = offer.receive;
        item.buyType = offer.buy;
        item.btnItem = &F::MakeButton(world, &card, "btnItem", "", F::Fill());
        item.m_Info = &F::Rect(world, &card, "info", F::Fill());
        item.btnBuy = &F::MakeButton(world, item.m_Info, "btnBuy", "btn_primary", F::Fill());
        item.m_Bought = &F::Rect(world, &card, "bought", F::Fill());
        item.m_Icon = &F::AddImage(F::Rect(world, &card, "icon", F::Fill()), offer.id);
        item.m_IconItemDetail = "detail_" + offer.id;
        const char* currency = offer.buy == ItemType::Gold      ? "icon_gold"
                               : offer.buy == ItemType::Diamond ? "icon_diamond"
                                                                : "currency_money";
        item.m_IconPrice =
            &F::AddImage(F::Rect(world, item.m_Info, "iconPrice", F::Fill()), currency);
        auto label = [&](const char* name, const std::string& text) {
            return &F::AddLabel(F::Rect(world, &card, name, F::Fill()), text, 40, F::Cream);
        };
        item.m_TxtItemName = label("txtName", "Name of " + offer.id);
        item.m_TxtPrice = label("txtPrice", offer.price);
        item.m_TxtQuantity = label("txtQuantity", offer.quantity);
        card.SetActive(true);
        return item;
    }
    // The offer tapped last, as the shop's cards set it.
    Item& Select(const OfferCard& offer) {
        Item& item = Offer(offer);
        shop->SetItemSelected(&item);
        return item;
    }

    template <class T>
    T& Dialog(const char* name) {
        return *dialogues->GetDialogueTransform(name)->GetComponent<T>();
    }
    bool IsOpen(const char* name) const { return dialogues->CheckEnableDialogue(name); }
    // Opens a dialogue as the shop does, and lets it grow.
    void Open(const char* name) {
        dialogues->DisplayDialogue(name, 1);
        Settle();
    }
    // Past the end of every open or close animation under way (0.5 s, ended in the frame after).
    void Settle() { RunFor(0.5 + kStep); }

    void Wallet(int gold, int diamonds) {
        profile->datas.user_Gold = gold;
        profile->datas.user_Diamond = diamonds;
    }
    int Gold() const { return profile->datas.user_Gold; }
    int Diamonds() const { return profile->datas.user_Diamond; }
    const std::vector<std::string>& Bag() const { return profile->datas.itemsInBag; }
    std::string Stored() const { return store->GetString("skull"); }
    // The profile as a relaunch would read it.
    ProfileData Saved() const {
        std::optional<ProfileData> saved = ProfileData::CreateFromJson(Stored(), nullptr);
        EXPECT_TRUE(saved.has_value());
        return saved.value_or(ProfileData());
    }

    testsupport::QuietLog quiet;
    const testsupport::TempDir dir;  // before the store, so it is removed after the store is closed
    std::unique_ptr<platform::KeyValueStore> store =
        platform::KeyValueStore::Open(dir.path / "starfloe.db");
    platform::Settings settings;
    platform::World world{1};
    CurrentWorldScope current{world};
    UserProfile* profile = nullptr;
    Velo_InApp* inApp = nullptr;
    Shop* shop = nullptr;
    DialogueManager* dialogues = nullptr;
};
