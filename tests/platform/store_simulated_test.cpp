/*
 * Drives the simulated store by hand, one world frame at a time, and compares the text lines its
 * callbacks leave behind. A test writes settings, starts initialisation with some products, runs
 * frames until the listener holds a controller, then buys through it and runs more frames for the
 * answer. The listener turns each callback into a line with its frame number, so both order and
 * timing can be checked. Settings such as the latency are written before the call they are meant
 * for. The listener keeps its handles weakly, so a test can see when the world lets them go.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "platform/store/extension_provider.h"
#include "platform/store/purchasing.h"
#include "platform/store/simulated_store.h"
#include "platform/store/store_controller.h"
#include "platform/store/test_purchase_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "tests/support/test_files.h"

using namespace platform;

namespace {

// Writes down every callback with the frame it came on.
struct Recorder : StoreListener {
    // Holds only a reference, so the world must outlive the recorder; it is read for the frame
    // number of each note.
    explicit Recorder(World& w) : world(w) {}
    void OnInitialized(std::weak_ptr<StoreController> c,
                       std::weak_ptr<ExtensionProvider> e) override {
        controller = c;
        extensions = e;
        Note("initialized");
    }
    void OnInitializeFailed(InitializationFailureReason error) override {
        Note(error == InitializationFailureReason::NoProductsAvailable
                 ? "init failed: no products"
                 : "init failed: unavailable");
    }
    void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
        // Indexed by the numeric value of the reason, so the order must follow the enum: value 1
        // writes "cancelled". A reason added to the enum needs a name here too, or the lookup
        // reads past the array.
        static const char* names[] = {"unavailable", "cancelled", "declined", "pending"};
        Note("failed " + product.definition.id + ": " + names[static_cast<int>(reason)]);
    }
    PurchaseProcessingResult ProcessPurchase(const Product& product) override {
        Note("bought " + product.definition.id);
        // A test sets this before the purchase is delivered: Complete settles it, Pending makes
        // the store deliver it again after the next initialisation.
        return result;
    }
    // Fills both lists together, so frames[i] belongs to calls[i] for as long as neither list is
    // cleared alone.
    void Note(std::string text) {
        calls.push_back(std::move(text));
        frames.push_back(world.Time().FrameCount());
    }

    World& world;
    std::vector<std::string> calls;
    std::vector<uint64_t> frames;
    std::weak_ptr<StoreController> controller;
    std::weak_ptr<ExtensionProvider> extensions;
    PurchaseProcessingResult result = PurchaseProcessingResult::Complete;
};

class SimulatedStoreTest : public ::testing::Test {
protected:
    SimulatedStoreTest() { world.Services().settings = &settings; }

    void Init(std::vector<std::string> ids = {"gems_100", "no_ads"}) {
        auto builder = ConfigurationBuilder::Instance(PurchasingModule::Instance());
        for (const std::string& id : ids) {
            builder.AddProduct(
                id, id == "no_ads" ? ProductType::NonConsumable : ProductType::Consumable,
                id == "gems_100" ? "$0.99" : "");
        }
        // The last argument is a life token: the store calls the listener only while its owner
        // still holds it.
        Purchasing::Initialize(world, listener, builder, alive);
    }
    // Initialises at once (no latency) and returns the controller.
    std::shared_ptr<StoreController> Ready() {
        // Written before Init so that the two frames below are enough for the answer.
        settings.Set("store.sim.latency", 0);
        Init();
        Frames(2);
        // Drops the "initialized" line, so a test that starts here sees only what it causes
        // itself.
        listener.calls.clear();
        return listener.controller.lock();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(1.0 / 60);
    }
    void RunFor(double seconds) {
        // The end is reached once the time is within Epsilon of it, so rounding in the summed
        // steps adds no extra frame: 0.45 seconds is 27 steps of 1/60.
        const double end = world.Time().Time() + seconds;
        while (world.Time().Time() + GameTime::Epsilon < end) world.RunFrame(1.0 / 60);
    }
    // The ASSERT macros return from this helper only; the calling test goes on, and its own checks
    // on the answer then fail as well.
    void Buy(const std::string& id) {
        std::shared_ptr<StoreController> c = listener.controller.lock();
        ASSERT_TRUE(c);
        const Product* p = c->WithID(id);
        ASSERT_NE(p, nullptr) << id;
        c->InitiatePurchase(*p);
    }
    // Null while no purchase is open. The store is looked up in the world and used directly, so
    // call this after Init or Ready.
    TestPurchaseSheet* Sheet() { return world.GetSystem<SimulatedStore>()->Sheet(); }

    testsupport::QuietLog quiet;
    // Declared before the listener, whose initialiser takes it; members are built in the order
    // they are declared.
    World world{1};
    Settings settings;
    Recorder listener{world};
    // What it holds is never read. Only its lifetime counts.
    std::shared_ptr<char> alive = std::make_shared<char>();
};

}  // namespace

TEST_F(SimulatedStoreTest, InitialisationAnswersAfterTheLatencyOrFailsBySetting) {
    struct Case {
        const char* init;
        std::vector<std::string> products;
        const char* answer;
    };
    for (const Case& c : {Case{"ok", {"gems_100"}, "initialized"},
                          Case{"fail", {"gems_100"}, "init failed: unavailable"},
                          Case{"ok", {}, "init failed: no products"}}) {
        SCOPED_TRACE(c.answer);
        // Each case gets its own world, settings and recorder, so its clock starts at 0 and
        // nothing from the case before is left.
        World w{1};
        Settings s;
        s.Set("store.sim.init", c.init);
        s.Set("store.sim.latency", 0.5);
        w.Services().settings = &s;
        Recorder r{w};
        auto builder = ConfigurationBuilder::Instance(PurchasingModule::Instance());
        for (const std::string& id : c.products) builder.AddProduct(id, ProductType::Consumable);
        Purchasing::Initialize(w, r, builder, alive);
        while (w.Time().Time() + GameTime::Epsilon < 0.45) w.RunFrame(1.0 / 60);
        // Time is at least 0.45 here, short of the latency of 0.5: failures have to wait as long
        // as a success does.
        EXPECT_TRUE(r.calls.empty());
        while (w.Time().Time() + GameTime::Epsilon < 0.5) w.RunFrame(1.0 / 60);
        // One frame of slack, so the test does not depend on the answer coming in the very frame
        // that reaches 0.5.
        w.RunFrame(1.0 / 60);
        EXPECT_EQ(r.calls, std::vector<std::string>{c.answer});
        // Both failures leave the weak handle unset, which counts as expired.
        EXPECT_EQ(!r.controller.expired(), std::string(c.answer) == "initialized");
    }
}

TEST_F(SimulatedStoreTest, AnswersComeFromTheFrameUpdateOnALaterFrame) {
    settings.Set("store.sim.latency", 0);
    // A world's first frame has number 0, and no count can be lower. That frame must be over
    // before the call, or the later EXPECT_GT could not hold.
    Frames(1);
    const uint64_t called = world.Time().FrameCount();
    Init();
    EXPECT_TRUE(listener.calls.empty());  // never from inside the call
    Frames(1);
    ASSERT_EQ(listener.calls, std::vector<std::string>{"initialized"});
    EXPECT_GT(listener.frames[0], called);

    // A refused purchase also answers a frame later.
    const uint64_t bought = world.Time().FrameCount();
    // Built by hand because WithID gives null for an unknown id; this way the refusal comes from
    // InitiatePurchase itself.
    Product unknown;
    unknown.definition.id = "gems_9000";
    listener.controller.lock()->InitiatePurchase(unknown);
    // Still only "initialized": the refusal has not been reported from inside the call.
    EXPECT_EQ(listener.calls.size(), 1u);
    Frames(1);
    EXPECT_EQ(listener.calls.back(), "failed gems_9000: unavailable");
    EXPECT_GT(listener.frames.back(), bought);
}

TEST_F(SimulatedStoreTest, LooksUpOnlyTheProductsItKnows) {
    std::shared_ptr<StoreController> c = Ready();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->WithID("gems_9000"), nullptr);
    EXPECT_EQ(c->WithID("Gems_100"), nullptr);  // ids are case-sensitive
    const Product* gems = c->WithID("gems_100");
    ASSERT_NE(gems, nullptr);
    EXPECT_TRUE(gems->availableToPurchase);
    EXPECT_EQ(gems->localizedPriceString, "$0.99");
    EXPECT_EQ(c->WithID("no_ads")->localizedPriceString, "Test price");
    EXPECT_EQ(c->WithID("no_ads")->definition.type, ProductType::NonConsumable);
}

TEST_F(SimulatedStoreTest, PurchasesRefusedBeforeInitialisationAndWhileOneIsOpen) {
    settings.Set("store.sim.latency", 1.0);
    Init();
    Frames(1);
    // The game never got a controller; a stale product handed to the store is refused.
    SimulatedStore* store = world.GetSystem<SimulatedStore>();
    Product early;
    early.definition.id = "gems_100";
    store->InitiatePurchase(early);
    Frames(1);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"failed gems_100: unavailable"});
    // A refused purchase must not open a sheet.
    EXPECT_EQ(Sheet(), nullptr);

    // Goes past the latency of 1.0 so that Buy finds a live controller.
    RunFor(1.1);
    Buy("gems_100");
    // Asked in the same frame as the first purchase, which has no outcome set and so stays open.
    // Only the second is turned away.
    Buy("no_ads");
    Frames(2);
    EXPECT_EQ(listener.calls.back(), "failed no_ads: pending");
    ASSERT_NE(Sheet(), nullptr);
    // The sheet still belongs to the first purchase; the refused one did not take it over.
    EXPECT_EQ(Sheet()->txtProduct->Text(), "gems_100");
}

TEST_F(SimulatedStoreTest, OutcomeBySettingAfterTheDelay) {
    struct Case {
        const char* outcome;
        const char* answer;
    };
    for (const Case& c :
         {Case{"approve", "bought gems_100"}, Case{"cancel", "failed gems_100: cancelled"},
          Case{"fail", "failed gems_100: declined"}}) {
        SCOPED_TRACE(c.outcome);
        listener.calls.clear();
        settings.Set("store.sim.outcome", c.outcome);
        settings.Set("store.sim.delay", 0.5);
        // Only the first round initialises. The later rounds reuse that store, so the outcome must
        // be taken from the settings as they stand after initialisation.
        if (listener.controller.expired()) Ready();
        Buy("gems_100");
        Frames(1);
        ASSERT_NE(Sheet(), nullptr);
        EXPECT_EQ(Sheet()->txtPrice->Text(), "$0.99");
        // With the frame above this makes 28 steps, about 0.47 seconds, which is under the delay
        // of 0.5. The next 0.1 seconds carry it past.
        RunFor(0.45);
        EXPECT_TRUE(listener.calls.empty());
        EXPECT_NE(Sheet(), nullptr);
        RunFor(0.1);
        EXPECT_EQ(listener.calls, std::vector<std::string>{c.answer});
        Frames(1);  // the sheet's object goes at the end of the frame it closed in
        EXPECT_EQ(world.FindObject("TestPurchaseSheet"), nullptr);
    }
}

TEST_F(SimulatedStoreTest, ManualSheetTakesEveryTapAndWaitsForBuyOrCancel) {
    // A game canvas with a full-screen button under the sheet.
    GameObject& game = world.CreateObject("GameCanvas");
    game.AddComponent<Canvas>().sortingOrder = 10;
    GameObject& under = world.CreateObject("btnUnder", &game);
    under.AddComponent<RectTransform>().Stretch();
    under.AddComponent<Button>();
    auto& underImage = under.AddComponent<Image>();
    // No outcome is set, so the sheet waits for a tap instead of answering after a delay.
    Ready();
    Buy("gems_100");
    Frames(1);
    ASSERT_NE(Sheet(), nullptr);
    Frames(1);  // the sheet's canvas joins the UI input
    const UIInput* ui = world.GetSystem<UIInput>();
    ASSERT_NE(ui, nullptr);
    // Two points near opposite ends of a diagonal and the one half way between them: a sheet that
    // covered only the middle would fail at the ends.
    for (Vector2 at : {Vector2{5, 5}, Vector2{270, 480}, Vector2{535, 955}}) {
        const Graphic* hit = ui->Raycast(at);
        ASSERT_NE(hit, nullptr);
        EXPECT_NE(hit, &underImage);
        // The hit may be any graphic inside the sheet, so the climb to the topmost parent is what
        // shows whose it is.
        const Transform* root = &hit->Object().GetTransform();
        while (root->Parent()) root = root->Parent();
        EXPECT_EQ(&root->Object(), &Sheet()->Object());
    }

    RunFor(30);  // nobody taps: nothing happens
    EXPECT_TRUE(listener.calls.empty());
    ASSERT_NE(Sheet(), nullptr);
    EXPECT_TRUE(Sheet()->btnCancel->Click());
    Frames(1);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"failed gems_100: cancelled"});

    Buy("gems_100");
    Frames(1);
    ASSERT_NE(Sheet(), nullptr);
    EXPECT_TRUE(Sheet()->btnBuy->Click());
    EXPECT_EQ(listener.calls.size(), 1u);  // the answer comes on the next frame
    Frames(1);
    EXPECT_EQ(listener.calls.back(), "bought gems_100");
}

TEST_F(SimulatedStoreTest, PendingPurchasesComeAgainAfterTheNextInitialisation) {
    settings.Set("store.sim.outcome", "approve");
    settings.Set("store.sim.delay", 0);
    Ready();
    // Set after Ready and before the purchase: the listener accepts the product but leaves it
    // unsettled.
    listener.result = PurchaseProcessingResult::Pending;
    Buy("gems_100");
    Frames(3);
    EXPECT_EQ(listener.calls.back(), "bought gems_100");

    listener.calls.clear();
    // Changed before the second Init, because the redelivered purchase asks the listener again and
    // this answer settles it.
    listener.result = PurchaseProcessingResult::Complete;
    Init();
    Frames(3);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"initialized", "bought gems_100"}));

    listener.calls.clear();
    Init();
    Frames(3);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"initialized"});  // completed: not again
}

TEST_F(SimulatedStoreTest, NoCallbacksToADeadListenerAndHandlesGoWithTheWorld) {
    std::weak_ptr<StoreController> controller;
    {
        World w{1};
        Recorder r{w};
        auto token = std::make_shared<char>();
        auto builder = ConfigurationBuilder::Instance(PurchasingModule::Instance());
        builder.AddProduct("gems_100", ProductType::Consumable);
        // This world gets no settings, so the store's own default latency applies. The 40 frames,
        // about 0.67 seconds, have to outlast it.
        Purchasing::Initialize(w, r, builder, token);
        for (int i = 0; i < 40; ++i) w.RunFrame(1.0 / 60);
        ASSERT_EQ(r.calls, std::vector<std::string>{"initialized"});
        controller = r.controller;
        // Drops the last owner; the second call below is handed an empty pointer as its token.
        token.reset();
        Purchasing::Initialize(w, r, builder, token);
        for (int i = 0; i < 40; ++i) w.RunFrame(1.0 / 60);
        EXPECT_EQ(r.calls.size(), 1u);
        // The silent second start has not taken the earlier controller away; it lives until the
        // world goes at the end of the block.
        EXPECT_FALSE(controller.expired());
    }
    EXPECT_TRUE(controller.expired());
}

TEST_F(SimulatedStoreTest, RestoreDoesNothingOffApplePlatforms) {
    // Clears the calls, so the empty list at the end speaks for the restore alone.
    Ready();
    bool called = false;
    listener.extensions.lock()->GetAppleExtensions().RestoreTransactions(
        [&](bool) { called = true; });
    Frames(3);
    EXPECT_FALSE(called);
    EXPECT_TRUE(listener.calls.empty());
}
