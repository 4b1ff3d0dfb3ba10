/*
 * Checks what a purchase does to the player's profile and to its stored copy, using a simulated
 * store. A purchase starts from the component, the store opens its sheet, and the grant arrives
 * some frames later, so tests act, run frames and then compare. Other tests hand products straight
 * to ProcessPurchase or feed LoadCatalogue good and bad files. Start must come first, because it
 * sets the component and profile pointers the helpers use.
 */
#include "monetisation/velo_in_app.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/settings/settings.h"
#include "platform/store/simulated_store.h"
#include "tests/app/game_fixture.h"

namespace {

// Earned by the first successful purchase of either consumable, including the full pack, which
// gives no diamonds.
constexpr const char* kMission = "achievement_buy_100_diamonds";

// The start-up scene with the simulated store approving every purchase 0.2 s after its sheet
// opens, and a small catalogue of our own (the designers' one may change).
class VeloInAppTest : public GameFixture {
protected:
    VeloInAppTest() {
        settings.Set("store.sim.latency", 0.5);
        settings.Set("store.sim.outcome", "approve");
        settings.Set("store.sim.delay", 0.2);
        world.Services().settings = &settings;
    }
    // Loads the scene and swaps in the test's catalogue before the first frame runs. The usual
    // wait of 0.6 s outlasts the store's 0.5 s latency; passing false returns while the store is
    // still starting.
    void Start(bool waitForStore = true) {
        world.LoadSceneNow(kStartupScene);
        inApp = Velo_InApp::Instance();
        ASSERT_NE(inApp, nullptr);
        inApp->consumables = {{"gems_500", "", 500, "$3.99"}, {"surf_full_pack", "", 0, ""}};
        inApp->nonconsumables = {{"no_ads", "", 0, ""}};
        world.RunFrame(1.0 / 60);
        profile = UserProfile::Instance();
        ASSERT_NE(profile, nullptr);
        if (waitForStore) RunFor(0.6);
    }
    // The epsilon keeps a rounding error in the summed frame times from adding one frame too many.
    void RunFor(double seconds) {
        const double end = world.Time().Time() + seconds;
        while (world.Time().Time() + platform::GameTime::Epsilon < end) world.RunFrame(1.0 / 60);
    }
    // Counts the records instead of looking for one, so a mission unlocked twice shows up as 2.
    int Missions() const {
        return static_cast<int>(
            std::count_if(profile->datas.missions.begin(), profile->datas.missions.end(),
                          [](const MissionData& m) { return m.id == kMission; }));
    }
    bool InBag(const std::string& id) const {
        const auto& bag = profile->datas.itemsInBag;
        return std::find(bag.begin(), bag.end(), id) != bag.end();
    }
    void ExpectNoEffect(const std::string& id);
    bool SheetOpen() const {
        const auto* store = world.GetSystem<platform::SimulatedStore>();
        return store && store->Sheet();
    }

    platform::Settings settings;
    Velo_InApp* inApp = nullptr;
    UserProfile* profile = nullptr;
};

}  // namespace

TEST_F(VeloInAppTest, DiamondPackAddsItsValueSavesAtOnceAndUnlocksTheMissionOnce) {
    Start();
    ASSERT_TRUE(Velo_InApp::IsInitialized());
    const int before = profile->datas.user_Diamond;
    inApp->BuyConsumable("gems_500");
    EXPECT_EQ(inApp->m_ID, "gems_500");
    EXPECT_EQ(profile->datas.user_Diamond, before);  // granted only when the store reports it
    // Longer than the 0.2 s the store takes to approve.
    RunFor(0.3);
    EXPECT_EQ(profile->datas.user_Diamond, before + 500);
    // The closing comma makes the number match in full: a stored 5000 would not pass for 500.
    EXPECT_NE(Stored().find("\"user_Diamond\":" + std::to_string(before + 500) + ","),
              std::string::npos);
    EXPECT_EQ(Missions(), 1);

    // The second pack pays again, for 1000 in all, but must not add a second mission record.
    inApp->BuyConsumable("gems_500");
    RunFor(0.3);
    EXPECT_EQ(profile->datas.user_Diamond, before + 1000);
    EXPECT_EQ(Missions(), 1);
}

TEST_F(VeloInAppTest, FullPackPutsEverySoldSurfboardInTheBagAndNoDiamonds) {
    Start();
    const int diamonds = profile->datas.user_Diamond;
    inApp->BuyConsumable("surf_full_pack");
    RunFor(0.3);
    // Gathers the absent boards so that a failure can name the first one. The message is evaluated
    // only on failure, so front() is not called on an empty list.
    std::vector<std::string> missing;
    for (int n = 1; n <= 18; ++n) {
        if (!InBag("surf_gold_" + std::to_string(n)))
            missing.push_back("gold " + std::to_string(n));
    }
    for (int n = 1; n <= 5; ++n) {
        if (!InBag("surf_diamond_" + std::to_string(n)))
            missing.push_back("diamond " + std::to_string(n));
    }
    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_TRUE(InBag("surf_full_pack"));
    // The 25 are 18 gold boards, 5 diamond boards, the pack itself and the default board. An exact
    // size also rules out duplicates.
    EXPECT_EQ(profile->datas.itemsInBag.size(), 25u);  // with "surf_default"
    EXPECT_EQ(profile->datas.user_Diamond, diamonds);
    EXPECT_NE(Stored().find("\"surf_full_pack\""), std::string::npos);
    EXPECT_EQ(Missions(), 1);
}

// A purchase the store does not start changes nothing, writes nothing and logs nothing.
void VeloInAppTest::ExpectNoEffect(const std::string& id) {
    const int diamonds = profile->datas.user_Diamond;
    // The stored text is compared whole, so a change to any saved field would be noticed.
    const std::string stored = Stored();
    platform::LogCapture log;
    inApp->BuyProductID(id);
    inApp->RestorePurchases();
    RunFor(0.6);  // past the 0.2 s the sheet would take; the menus load only at 2 s
    EXPECT_FALSE(SheetOpen());
    EXPECT_EQ(profile->datas.user_Diamond, diamonds);
    EXPECT_EQ(Stored(), stored);
    std::vector<std::string> lines = log.Lines();
    // The advertisements log their own network events meanwhile.
    std::erase_if(lines, [](const std::string& l) { return l.ends_with(" event received"); });
    EXPECT_TRUE(lines.empty()) << lines.front();
}

// The store becomes ready during the 0.6 s that ExpectNoEffect waits, so a purchase kept back for
// later would be caught too.
TEST_F(VeloInAppTest, PurchaseBeforeTheStoreIsReadyDoesNothing) {
    Start(false);
    EXPECT_FALSE(Velo_InApp::IsInitialized());
    ExpectNoEffect("gems_500");
}

TEST_F(VeloInAppTest, FailedInitialisationLeavesPurchasesOff) {
    // Must be set before Start, whose wait gives the store time to report the failure.
    settings.Set("store.sim.init", "fail");
    Start();
    ExpectNoEffect("gems_500");
    EXPECT_FALSE(Velo_InApp::IsInitialized());
}

TEST_F(VeloInAppTest, UnknownIdDoesNothing) {
    Start();
    ExpectNoEffect("gems_9000");
    // Ids are case-sensitive, so this is as unknown as the one above.
    ExpectNoEffect("Gems_500");
    EXPECT_TRUE(Velo_InApp::IsInitialized());
}

// Calls the component as the store would. "no_ads" is in the catalogue, but as a nonconsumable,
// and it grants nothing either. All three are still answered with Complete.
TEST_F(VeloInAppTest, ReportedIdsOutsideTheConsumablesGrantNothingAndAreCompleted) {
    Start();
    const std::string stored = Stored();
    const std::vector<std::string> bag = profile->datas.itemsInBag;
    for (const char* id : {"gems_9000", "no_ads", "GEMS_500"}) {
        platform::Product product;
        product.definition.id = id;
        EXPECT_EQ(inApp->ProcessPurchase(product), platform::PurchaseProcessingResult::Complete)
            << id;
    }
    EXPECT_EQ(Stored(), stored);
    EXPECT_EQ(profile->datas.itemsInBag, bag);
    EXPECT_EQ(Missions(), 0);
}

TEST_F(VeloInAppTest, CatalogueComesFromTheDesignersFileOrFallsBackWithOneLine) {
    Start(false);
    ASSERT_TRUE(inApp->LoadCatalogue(world.Services().assets / "data" / "products.json"));
    const auto fullPack =
        std::find_if(inApp->consumables.begin(), inApp->consumables.end(),
                     [](const InAppProduct& p) { return p.id == "surf_full_pack"; });
    EXPECT_NE(fullPack, inApp->consumables.end());
    for (const InAppProduct& p : inApp->consumables) {
        // The full pack pays in surfboards, so it alone may have no diamond value.
        if (p.id != "surf_full_pack") {
            EXPECT_GT(p.value, 0) << p.id;
        }
    }

    const testsupport::TempDir files;
    // Broken JSON, a wrong top-level type, a list that is no list, a missing id and unusable
    // values. 2147483648 is one more than a 32-bit int can hold.
    for (const char* text :
         {"{", "[]", R"({"consumables": {"id": "x"}})", R"({"consumables": [{"value": 5}]})",
          R"({"consumables": [{"id": "x", "value": "many"}]})",
          // Diamonds the wallet could never hold, or no whole number of them.
          R"({"consumables": [{"id": "x", "value": 1e10}]})",
          R"({"consumables": [{"id": "x", "value": 2147483648}]})",
          R"({"consumables": [{"id": "x", "value": -5}]})",
          R"({"consumables": [{"id": "x", "value": 2.5}]})"}) {
        SCOPED_TRACE(text);
        // Emptied first, so the full pack found below must come from the fallback and not from the
        // round before.
        inApp->consumables.clear();
        platform::LogCapture log;
        EXPECT_FALSE(inApp->LoadCatalogue(files.Write("products.json", text)));
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(std::any_of(inApp->consumables.begin(), inApp->consumables.end(),
                                [](const InAppProduct& p) { return p.id == "surf_full_pack"; }));
    }
    platform::LogCapture log;
    EXPECT_FALSE(inApp->LoadCatalogue(files.path / "missing.json"));
    EXPECT_EQ(log.Lines().size(), 1u);
}
