/*
 * Plays a purchase by touch on the real main menu, from fingers on the Yes button to the stored
 * profile and the gold shown in the top bar. The fixture starts the game and adds a Shop, the test
 * selects a hand-made card in it, opens the confirmation and taps. The confirmation is given no
 * card, so the shop's selection is what links the two and has to be set before Yes is tapped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/profile_data.h"
#include "app/user_profile.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "shop/dialog_buy.h"
#include "shop/item.h"
#include "shop/shop.h"
#include "tests/app/game_fixture.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/screens.h"
#include "ui/top_bar.h"
#include "ui/ui_factory.h"
#include "ui/uis_manager.h"

namespace {

// The real game on its main menu, with an offer of our own selected in a shop of our own, so
// that the purchase does not wait for the shop's screen.
class PurchaseMenuTest : public GameFixture {
protected:
    // Runs the startup scene until game time 6 and then picks up the singletons, which have to
    // exist by then. ASSERT_* cannot be used in a constructor, so a wrong screen is recorded as a
    // failure but the test body still runs.
    PurchaseMenuTest() {
        world.LoadSceneNow(kStartupScene);
        RunUntil(6);
        UIsManager* screens = UIsManager::Instance();
        // The && chain stops at a null manager or screen, so Name() is not called on nothing.
        EXPECT_TRUE(screens && screens->targetScreen.Get() &&
                    screens->targetScreen->Name() == Screens::main);
        profile = UserProfile::Instance();
        dialogues = DialogueManager::Instance();
        shop = &world.CreateObject("Shop").AddComponent<Shop>();
    }
    // Builds the smallest card that can be bought: an id, what it gives, what it is paid in, and a
    // price label. The price is set only as the label's text. The card is then made the shop's
    // selection.
    Item& SelectBoard(const std::string& id, const std::string& price) {
        using F = UiFactory;
        platform::GameObject& card = F::Rect(world, nullptr, "offer_" + id, F::Fill());
        // The card stays inactive until its fields are filled in, so that anything Item does on
        // activation finds the id, the types and the price label in place.
        card.SetActive(false);
        Item& item = card.AddComponent<Item>();
        item.m_Id = id;
        item.receiveType = ItemType::Items;
        item.buyType = ItemType::Gold;
        item.m_TxtPrice =
            &F::AddLabel(F::Rect(world, &card, "txtPrice", F::Fill()), price, 40, F::Cream);
        card.SetActive(true);
        shop->SetItemSelected(&item);
        return item;
    }
    // A finger on the middle of `button` and off again, `fingers` of them at once.
    void Tap(const platform::Button& button, int fingers = 1) {
        // Read at the moment of the tap, so the button must already be where it is meant to be
        // touched.
        const platform::Vector2 at =
            button.Object().GetComponent<platform::RectTransform>()->ScreenRect().Center();
        // All fingers go down in one frame and come up in the next, which is what lets two presses
        // reach the button within a single frame.
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            input->BeginFrame();
            for (int finger = 0; finger < fingers; ++finger) {
                SDL_Event e{};
                e.type = type;
                // The ids differ between fingers and repeat for the same finger on release, so
                // each lift is matched to its own press.
                e.tfinger.fingerId = finger + 1;
                // SDL gives touch positions as fractions of the window from 0 to 1, not in pixels:
                // x = 300 on an output 600 wide is sent as 0.5.
                e.tfinger.x = at.x / static_cast<float>(input->OutputWidth());
                e.tfinger.y = at.y / static_cast<float>(input->OutputHeight());
                input->HandleEvent(e);
            }
            world.RunFrame(1.0 / 60);
        }
    }
    bool InBag(const std::string& id) const {
        const auto& bag = profile->datas.itemsInBag;
        return std::find(bag.begin(), bag.end(), id) != bag.end();
    }

    UserProfile* profile = nullptr;
    DialogueManager* dialogues = nullptr;
    Shop* shop = nullptr;
};

TEST_F(PurchaseMenuTest, YesOverTheMenuBuysOnceSavesAndShowsTheNewGold) {
    profile->datas.user_Gold = 1000;
    SelectBoard("surf_gold_9", "300");
    // Fetched before the dialogue is shown and used for both purchases, since closing it does not
    // destroy it.
    DialogBuy& confirm =
        *dialogues->GetDialogueTransform(DialogueString::buyDlg)->GetComponent<DialogBuy>();

    dialogues->DisplayDialogue(DialogueString::buyDlg, 1);
    // Lets the opening run before the tap, which aims at the button's current rectangle.
    InputFrames(31);
    Tap(*confirm.btnYes);
    EXPECT_EQ(profile->datas.user_Gold, 700);
    EXPECT_TRUE(InBag("surf_gold_9"));
    const std::optional<ProfileData> saved = ProfileData::CreateFromJson(Stored());
    // An ASSERT, because the optional is dereferenced right after it.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->user_Gold, 700);
    EXPECT_EQ(saved->itemsInBag, profile->datas.itemsInBag);
    InputFrames(61);  // the dialogue has shrunk and the bar has counted down
    EXPECT_FALSE(dialogues->CheckEnableDialogue(DialogueString::buyDlg));
    EXPECT_EQ(TopBar::Instance()->m_TxtGold->Text(), "700");

    // Two fingers on Yes in the same frame pay once.
    SelectBoard("surf_gold_10", "300");
    dialogues->DisplayDialogue(DialogueString::buyDlg, 1);
    InputFrames(31);
    Tap(*confirm.btnYes, 2);
    // 700 less one payment of 300. If both fingers had paid, 100 would be left.
    EXPECT_EQ(profile->datas.user_Gold, 400);
    EXPECT_TRUE(InBag("surf_gold_10"));
}

}  // namespace
