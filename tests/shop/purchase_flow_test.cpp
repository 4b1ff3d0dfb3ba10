/*
 * Checks what a purchase does to the wallet, the bag, the stored profile and the open dialogues.
 * The table-driven suites share one path: the fixture sets the balances and builds a card from an
 * OfferCard, the purchase starts through a direct Buy() or a button click, and the results are
 * compared with the row. Balances and bag live in the fixture's profile, so a test sets them, and
 * takes any snapshot it compares with, before it buys. Tests that involve a dialogue or the store
 * also run simulated time, because closing and store approval do not finish at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "shop/dialog_buy.h"
#include "shop/dialog_item_detail.h"
#include "shop/dialog_warning_buy.h"
#include "shop/process_buy_item.h"
#include "tests/shop/purchase_fixture.h"

namespace {

using Ids = std::vector<std::string>;

// ---- The wallet against the price ----

struct WalletCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char* name;
    OfferCard offer;
    int gold, diamonds;
    Ids owned;  // in the bag before
    // How many times the same card is bought in a row. The fields below describe the state after
    // the last of them.
    int buys;
    int goldAfter, diamondsAfter;
    Ids added;  // to the bag, in order
    bool warning;
    bool looksBought;  // the card, refreshed from the bag
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WalletCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const WalletCase& c, std::ostream* os) {
    *os << c.name;
}

// PurchaseFixture is already a test fixture, so only the parameter interface is added.
// TestWithParam would bring in a second ::testing::Test base.
class WalletTest : public PurchaseFixture, public ::testing::WithParamInterface<WalletCase> {};

// Each row runs the same purchase and then takes one of two branches: a warning means that storage
// is unchanged, otherwise the saved profile must match the new balances and bag.
TEST_P(WalletTest, PaysWhatTheWalletHoldsAndSavesAtOnce) {
    const WalletCase& c = GetParam();
    Wallet(c.gold, c.diamonds);
    for (const std::string& id : c.owned) profile->AddItem(id, false);
    // Stores the starting state, so that the snapshot taken below already holds this wallet and
    // bag. The refused rows compare against that snapshot.
    profile->SaveData();
    Item& offer = Offer(c.offer);
    // A copy, not a view: the expected additions are appended to it after the purchase, so it has
    // to be taken before buying.
    Ids bag = Bag();
    const std::string before = Stored();

    // Every round uses a new ProcessBuyItem on the same card, so nothing carries over except the
    // profile and the card. For GoldPackForDiamondsTwice, 25 diamonds less 10 twice leaves 5, and
    // 500 gold twice makes 1000.
    for (int i = 0; i < c.buys; ++i) ProcessBuyItem(&offer).Buy();

    EXPECT_EQ(Gold(), c.goldAfter);
    EXPECT_EQ(Diamonds(), c.diamondsAfter);
    bag.insert(bag.end(), c.added.begin(), c.added.end());
    // Vector equality also checks order and duplicates. Pack1WithTwoOfItsBoardsOwned must end with
    // surf_gold_2 and surf_gold_4 from before, then pack_gold, then boards 1, 3 and 5. A board
    // that is already owned is not added a second time.
    EXPECT_EQ(Bag(), bag);
    EXPECT_EQ(IsOpen(DialogueString::warningBuyDlg), c.warning);
    // Refreshes the card from the bag before its mark is read. For the gold and diamond packs the
    // mark must stay off although their id is now in the bag.
    offer.CheckBought();
    EXPECT_EQ(offer.m_Bought->ActiveSelf(), c.looksBought);
    if (c.warning) {
        EXPECT_EQ(Stored(), before);  // nothing taken, nothing written
    } else {
        // The test does not save after Buy(), so whatever is read back here was written by the
        // purchase itself.
        const ProfileData saved = Saved();  // a kill right now loses nothing
        EXPECT_EQ(saved.user_Gold, c.goldAfter);
        EXPECT_EQ(saved.user_Diamond, c.diamondsAfter);
        EXPECT_EQ(saved.itemsInBag, bag);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Purchases, WalletTest,
    ::testing::Values(
        //         name, offer (id, gives, paid in, price, quantity),
        //         gold, diamonds, owned, buys, gold and diamonds after, added, warning, bought
        WalletCase{"BoardWithExactlyItsPrice",
                   {"surf_gold_3", ItemType::Items, ItemType::Gold, "300"},
                   300, 7, {}, 1, 0, 7, {"surf_gold_3"}, false, true},
        WalletCase{"BoardShortByOne",
                   {"surf_gold_3", ItemType::Items, ItemType::Gold, "300"},
                   299, 7, {}, 1, 299, 7, {}, true, false},
        WalletCase{"AccessoryWithExactlyItsDiamonds",
                   {"head_crown", ItemType::Accessories, ItemType::Diamond, "40"},
                   50, 40, {}, 1, 50, 0, {"head_crown"}, false, true},
        WalletCase{"AccessoryShortByOneDiamond",
                   {"head_crown", ItemType::Accessories, ItemType::Diamond, "40"},
                   5000, 39, {}, 1, 5000, 39, {}, true, false},
        // The pack's id is kept, yet it stays for sale: the second buy pays and gives again.
        WalletCase{"GoldPackForDiamondsTwice",
                   {"gold_pack_1", ItemType::Gold, ItemType::Diamond, "10", "500"},
                   0, 25, {}, 2, 1000, 5, {"gold_pack_1"}, false, false},
        WalletCase{"DiamondPackForGold",
                   {"diamond_pack_1", ItemType::Diamond, ItemType::Gold, "1000", "20"},
                   1000, 3, {}, 1, 0, 23, {"diamond_pack_1"}, false, false},
        WalletCase{"Pack1WithTwoOfItsBoardsOwned",
                   {"pack_gold", ItemType::Pack_1, ItemType::Gold, "1200"},
                   2000, 0, {"surf_gold_2", "surf_gold_4"}, 1, 800, 0,
                   {"pack_gold", "surf_gold_1", "surf_gold_3", "surf_gold_5"}, false, true},
        WalletCase{"Pack2",
                   {"pack_diamond", ItemType::Pack_2, ItemType::Diamond, "50"},
                   0, 50, {}, 1, 0, 0,
                   {"pack_diamond", "surf_diamond_1", "surf_diamond_2", "surf_diamond_3",
                    "surf_diamond_4", "surf_diamond_5"}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- Offers that cannot be trusted with the wallet ----

struct RefusalCase {
    // Used as the test's name suffix, with the same limits as WalletCase::name.
    const char* name;
    OfferCard offer;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusalTest : public PurchaseFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Covers offers that must be turned down because of what the card says, not because of the
// balance: no change to wallet, bag or storage, no warning dialogue, no store purchase, and a
// single log line that names the offer.
TEST_P(RefusalTest, GivesNothingTakesNothingAndSaysSoOnce) {
    const RefusalCase& c = GetParam();
    // Both balances far exceed the prices in the table that fit an int, so a refusal of those rows
    // cannot be put down to a wallet that is too small.
    Wallet(100000, 100000);
    profile->SaveData();
    Item& offer = Offer(c.offer);
    const Ids bag = Bag();
    const std::string before = Stored();

    // Created after the card is set up, so that only lines logged from here on are counted.
    platform::LogCapture log;
    ProcessBuyItem(&offer).Buy();

    EXPECT_EQ(Gold(), 100000);
    EXPECT_EQ(Diamonds(), 100000);
    EXPECT_EQ(Bag(), bag);
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(IsOpen(DialogueString::warningBuyDlg));
    // StoreTest finds the offer's id in this field as soon as a purchase goes to the store, so
    // this shows that the refused one did not get there.
    EXPECT_EQ(inApp->m_ID, "");
    const std::vector<std::string> lines = log.Lines();
    // Has to be an ASSERT: the next check reads lines[0], which does not exist if nothing was
    // logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.offer.id), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    BadOffers, RefusalTest,
    ::testing::Values(
        RefusalCase{"PriceWithALetter", {"surf_gold_1", ItemType::Items, ItemType::Gold, "12a"}},
        RefusalCase{"EmptyPrice", {"surf_gold_1", ItemType::Items, ItemType::Gold, ""}},
        RefusalCase{"FreeBoard", {"surf_gold_1", ItemType::Items, ItemType::Gold, "0"}},
        RefusalCase{"NegativePrice", {"surf_gold_1", ItemType::Items, ItemType::Gold, "-5"}},
        RefusalCase{"PricePastTheCounter",
                    {"surf_gold_1", ItemType::Items, ItemType::Gold, "99999999999"}},
        RefusalCase{"QuantityWithALetter",
                    {"gold_pack_1", ItemType::Gold, ItemType::Diamond, "10", "12a"}},
        RefusalCase{"NegativeQuantity",
                    {"gold_pack_1", ItemType::Gold, ItemType::Diamond, "10", "-5"}},
        RefusalCase{"PaidWithBoards", {"surf_gold_1", ItemType::Items, ItemType::Items, "10"}},
        RefusalCase{"PaidWithAnUnknownKind",
                    {"surf_gold_1", ItemType::Items, static_cast<ItemType>(42), "10"}},
        // Its price is never read, so for gold it would be free.
        RefusalCase{"FullPackForGold",
                    {"surf_full_pack", ItemType::Full_Pack, ItemType::Gold, "10"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest int is 2147483647, which leaves room for 647 more gold, while the pack gives 1000.
// The 10 diamonds are exactly the price, so lack of funds cannot be the reason for the refusal.
// The diamonds must stay as well: taking the payment before checking the sum would fail here.
TEST_F(PurchaseFixture, AWalletThatWouldOverflowIsRefused) {
    Wallet(2147483000, 10);
    Item& offer = Offer({"gold_pack_1", ItemType::Gold, ItemType::Diamond, "10", "1000"});
    platform::LogCapture log;
    ProcessBuyItem(&offer).Buy();
    EXPECT_EQ(Gold(), 2147483000);
    EXPECT_EQ(Diamonds(), 10);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// ---- Real money ----

struct StoreCase {
    const char* name;
    OfferCard offer;
    bool throughDetail;  // else as the card's price button does
    // Diamonds that arrive with the store's approval: the pack's quantity of "500" gives 500, and
    // the full pack gives none.
    int diamondsGranted;
    // Number of entries added to the bag on approval, not their ids. The full pack's 24 is one
    // more than the 23 that the detail dialogue shows as its quantity.
    size_t bagGrows;
};

void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreTest : public PurchaseFixture, public ::testing::WithParamInterface<StoreCase> {};

// Whatever its labels say, a money offer goes to the store, and only the store grants it.
TEST_P(StoreTest, GoesToTheStoreAndNeverTouchesGoldOrDiamonds) {
    const StoreCase& c = GetParam();
    Wallet(100000, 100000);
    // Select, not just Offer, because the detail dialogue is handed no card: it shows and buys the
    // offer selected in the shop. The direct path passes the card itself.
    Item& offer = Select(c.offer);
    const size_t bag = Bag().size();
    if (c.throughDetail) {
        Open(DialogueString::itemDetailDlg);
        DialogItemDetail& detail = Dialog<DialogItemDetail>(DialogueString::itemDetailDlg);
        // A money price is shown as the card's own text, such as "$9.99", and is not read as a
        // number.
        EXPECT_EQ(detail.txtPrice->Text(), c.offer.price);
        EXPECT_TRUE(detail.btnBuy->Click());
    } else {
        ProcessBuyItem(&offer).Buy();
    }
    // First of two phases: the store already knows the id, but balances and bag must still be
    // untouched. Granting anything here would give it away before the approval.
    EXPECT_EQ(inApp->m_ID, c.offer.id);
    EXPECT_EQ(Gold(), 100000);
    EXPECT_EQ(Diamonds(), 100000);
    EXPECT_EQ(Bag().size(), bag);
    RunFor(0.3);  // the store approves
    EXPECT_EQ(Gold(), 100000);
    EXPECT_EQ(Diamonds(), 100000 + c.diamondsGranted);
    EXPECT_EQ(Bag().size(), bag + c.bagGrows);
    // The grant has to reach storage too, again without a save by the test.
    EXPECT_EQ(Saved().user_Diamond, 100000 + c.diamondsGranted);
}

INSTANTIATE_TEST_SUITE_P(
    Money, StoreTest,
    ::testing::Values(StoreCase{"FullPack",
                                {"surf_full_pack", ItemType::Full_Pack, ItemType::Money, "$9.99"},
                                true,
                                0,
                                24},
                      StoreCase{"DiamondPack",
                                {"gems_500", ItemType::Diamond, ItemType::Money, "$4.99", "500"},
                                false,
                                500,
                                0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The detail dialogue ----

TEST_F(PurchaseFixture, DetailShowsEachSelectedOfferAndSizesItsPicture) {
    struct Step {
        OfferCard offer;
        // Compared as label text, not as a number.
        const char* quantity;
        platform::Vector2 size;
        const char* picture;  // the large picture shown
    };
    // The order matters. One dialogue object shows these offers in turn, so the quantity "5", the
    // size and the picture expected for gold_pack_1 are the ones left behind by pack_gold just
    // before it. Moving, adding or removing a step there changes what the last one must expect.
    const Step steps[] = {
        {{"head_crown", ItemType::Accessories, ItemType::Diamond, "40"},
         "1",
         {293.8f, 279.1f},
         "detail_head_crown"},
        {{"surf_gold_7", ItemType::Items, ItemType::Gold, "700"},
         "1",
         {174.7f, 639.91f},
         "detail_surf_gold_7"},
        {{"surf_full_pack", ItemType::Full_Pack, ItemType::Money, "$9.99"},
         "23",
         {320, 639},
         "detail_surf_full_pack"},
        {{"pack_gold", ItemType::Pack_1, ItemType::Gold, "1200"},
         "5",
         {320, 639},
         "detail_pack_gold"},
        // No row of its own: only the name, price and currency change.
        {{"gold_pack_1", ItemType::Gold, ItemType::Diamond, "10", "500"},
         "5",
         {320, 639},
         "detail_pack_gold"},
    };
    // Fetched once, because the same dialogue object is reused for every opening.
    DialogItemDetail& detail = Dialog<DialogItemDetail>(DialogueString::itemDetailDlg);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.offer.id);
        Item& offer = Select(step.offer);
        Open(DialogueString::itemDetailDlg);
        EXPECT_EQ(detail.txtName->Text(), "Name of " + step.offer.id);
        EXPECT_EQ(detail.txtPrice->Text(), step.offer.price);
        // Compared with the card's own icon, so the test does not depend on what the currency
        // pictures are called.
        EXPECT_EQ(detail.iconPrice->sprite, offer.m_IconPrice->sprite);
        EXPECT_EQ(detail.txtQuantity->Text(), step.quantity);
        EXPECT_EQ(detail.iconItem->sprite, step.picture);
        const platform::Vector2 size =
            detail.iconItem->Object().GetComponent<platform::RectTransform>()->sizeDelta;
        // The sizes are floats such as 293.8f with no exact binary form, so the comparison allows
        // a few units in the last place.
        EXPECT_FLOAT_EQ(size.x, step.size.x);
        EXPECT_FLOAT_EQ(size.y, step.size.y);
        detail.btnCancel->Click();
        Settle();
        EXPECT_FALSE(IsOpen(DialogueString::itemDetailDlg));
        // The button must be usable again once the dialogue has closed, or the next step could not
        // leave it.
        EXPECT_TRUE(detail.btnCancel->IsInteractable());
    }
    // With nothing selected it shows what it showed.
    shop->SetItemSelected(nullptr);
    // The last step showed gold_pack_1, so its name has to survive an opening with no selection.
    // This also covers the null selection itself.
    Open(DialogueString::itemDetailDlg);
    EXPECT_EQ(detail.txtName->Text(), "Name of gold_pack_1");
}

// ---- Buttons ----

struct TapCase {
    const char* name;
    const char* dialogue;
    // Frames run between the first and the second tap, each of length kStep.
    int framesBetween;  // 0: both taps in one frame; 30: the last frame of the close
};

void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class DoubleTapTest : public PurchaseFixture, public ::testing::WithParamInterface<TapCase> {
protected:
    // The two dialogues have different types and name their button differently, so the lookup
    // depends on the dialogue. The name is wrapped in std::string to compare text, because two
    // const char* would compare addresses. Any name other than buyDlg is treated as the detail
    // dialogue.
    platform::Button& BuyButton(const char* dialogue) {
        if (std::string(dialogue) == DialogueString::buyDlg) {
            return *Dialog<DialogBuy>(dialogue).btnYes;
        }
        return *Dialog<DialogItemDetail>(dialogue).btnBuy;
    }
};

// The first tap buys and the second must be refused for as long as the dialogue is still closing.
// The rows place that second tap in the same frame, in the next one and at the very end of the
// closing.
TEST_P(DoubleTapTest, BuysOnceUntilTheDialogueHasClosed) {
    const TapCase& c = GetParam();
    Wallet(1000, 0);
    Select({"surf_gold_2", ItemType::Items, ItemType::Gold, "100"});
    Open(c.dialogue);
    platform::Button& buy = BuyButton(c.dialogue);
    EXPECT_TRUE(buy.Click());
    for (int i = 0; i < c.framesBetween; ++i) world.RunFrame(kStep);
    // Guards the row itself: if the dialogue were already gone, a refused second tap would say
    // nothing about the closing phase. This fails if the closing becomes shorter than
    // framesBetween.
    ASSERT_TRUE(IsOpen(c.dialogue));
    EXPECT_FALSE(buy.Click());
    // One payment of 100 leaves 900. A second one would leave 800.
    EXPECT_EQ(Gold(), 900);
    EXPECT_EQ(Saved().user_Gold, 900);
    Settle();
    EXPECT_FALSE(IsOpen(c.dialogue));
    // Closed, it is ready for the next purchase.
    EXPECT_TRUE(buy.IsInteractable());
    // The selection has not changed, so this buys the same card again and 900 becomes 800.
    Open(c.dialogue);
    EXPECT_TRUE(buy.Click());
    EXPECT_EQ(Gold(), 800);
}

INSTANTIATE_TEST_SUITE_P(
    BuyButtons, DoubleTapTest,
    ::testing::Values(TapCase{"YesSameFrame", DialogueString::buyDlg, 0},
                      TapCase{"YesNextFrame", DialogueString::buyDlg, 1},
                      TapCase{"YesLastFrameOfTheClose", DialogueString::buyDlg, 30},
                      TapCase{"DetailBuySameFrame", DialogueString::itemDetailDlg, 0},
                      TapCase{"DetailBuyNextFrame", DialogueString::itemDetailDlg, 1},
                      TapCase{"DetailBuyLastFrameOfTheClose", DialogueString::itemDetailDlg, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaving either dialogue must cost nothing. It also checks that the leaving button locks itself
// on the click and unlocks once the dialogue has closed.
TEST_F(PurchaseFixture, NoAndCancelCloseWithoutBuying) {
    Wallet(1000, 0);
    Select({"surf_gold_2", ItemType::Items, ItemType::Gold, "100"});
    for (const char* name : {DialogueString::buyDlg, DialogueString::itemDetailDlg}) {
        SCOPED_TRACE(name);
        Open(name);
        // The std::string on one side makes this a comparison of text instead of pointers.
        platform::Button* leave = name == std::string(DialogueString::buyDlg)
                                      ? Dialog<DialogBuy>(name).btnNo
                                      : Dialog<DialogItemDetail>(name).btnCancel;
        EXPECT_TRUE(leave->Click());
        EXPECT_FALSE(leave->IsInteractable());
        Settle();
        EXPECT_FALSE(IsOpen(name));
        EXPECT_TRUE(leave->IsInteractable());
    }
    EXPECT_EQ(Gold(), 1000);
    // surf_default is the one entry the bag holds in this fixture before anything is bought.
    EXPECT_EQ(Bag(), Ids{"surf_default"});
}

// The wallet cannot pay: the warning opens on top while the confirmation shrinks away.
TEST_F(PurchaseFixture, TheWarningOpensWhileTheConfirmationCloses) {
    // One short of the price of 100, the smallest shortfall that must lead to the warning.
    Wallet(99, 0);
    Select({"surf_gold_2", ItemType::Items, ItemType::Gold, "100"});
    Open(DialogueString::buyDlg);
    DialogBuy& confirm = Dialog<DialogBuy>(DialogueString::buyDlg);
    confirm.btnYes->Click();
    platform::GameObject* warningRoot =
        dialogues->GetDialogueTransform(DialogueString::warningBuyDlg);
    platform::GameObject* confirmRoot = dialogues->GetDialogueTransform(DialogueString::buyDlg);
    EXPECT_TRUE(IsOpen(DialogueString::warningBuyDlg));
    EXPECT_TRUE(IsOpen(DialogueString::buyDlg));  // still shrinking
    // Drawn over it, and so it takes the taps.
    const auto& layer = dialogues->GetTransform().Children();
    // Later children are drawn over earlier ones, so the warning's place in the list must come
    // after that of the confirmation.
    EXPECT_GT(std::find(layer.begin(), layer.end(), &warningRoot->GetTransform()),
              std::find(layer.begin(), layer.end(), &confirmRoot->GetTransform()));
    Settle();
    EXPECT_FALSE(IsOpen(DialogueString::buyDlg));
    EXPECT_TRUE(IsOpen(DialogueString::warningBuyDlg));
    DialogWarningBuy& warning = Dialog<DialogWarningBuy>(DialogueString::warningBuyDlg);
    // Full scale after the wait: the confirmation's shrinking must not have affected the warning
    // that opened meanwhile.
    EXPECT_FLOAT_EQ(warning.child->GetTransform().localScale.x, 1);
    EXPECT_EQ(Gold(), 99);
    EXPECT_EQ(Bag(), Ids{"surf_default"});

    EXPECT_TRUE(warning.btnWarningBuy->Click());
    // Unlike No and Cancel, this button is not locked while its dialogue closes. It buys nothing,
    // so a second tap has nothing to repeat.
    EXPECT_TRUE(warning.btnWarningBuy->IsInteractable());
    Settle();
    EXPECT_FALSE(IsOpen(DialogueString::warningBuyDlg));
}

}  // namespace
