/*
 * Drives the falling fish of a run through their whole cycle and checks timing, position, pay and
 * pop-up at each stage. Start builds the run, and its first frame fills the pool's queue with
 * hidden clones. Spawn then begins moving fish one at a time from m_queues to m_Foods, until a
 * trigger touch or RefreshAll takes them out again. The fixture steps the world by hand and counts
 * releases by watching m_Foods grow, so a test has to call Start, then Spawn, then one of the run
 * helpers. The last suite needs no run: it registers the templates against various data files and
 * reads the points off fresh clones.
 */
#include "hazards/foods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hazards/foods_manager.h"
#include "hazards/tags.h"
#include "platform/log/log.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_renderer.h"
#include "run/game_play.h"
#include "tests/hazards/offscreen_frame.h"
#include "tests/hazards/pickup_fixture.h"

namespace {

// One physics step a frame, so that falls are whole steps.
constexpr double kDt = 0.02;
// The release rhythm at wave speed value 1: d + 1 with d = 1 + 1 / 4.5.
constexpr double kPeriod = 1 + 1 / 4.5 + 1;

class FoodsTest : public PickupFixture {
protected:
    // The template list has to be replaced between building the system and the first frame,
    // because that frame clones the first batch from it. The four default names give a queue of
    // four fish.
    void Start(std::vector<std::string> templates = {"Fish_1", "Fish_2", "Fish_3", "Fish_4"}) {
        BuildRun(1);
        hud = &world.CreateObject("GamePlay").AddComponent<GamePlay>();
        BuildFoodsSystem(world);
        pool = FoodsManager::Instance();
        ASSERT_NE(pool, nullptr);
        pool->m_ListObjFoods = std::move(templates);
        FirstFrame(kDt);
    }
    // Frames until `count` fish have been released in all; the time of that frame.
    double RunUntilReleased(size_t count) {
        // The count in `released` carries over between calls, so callers pass a running total: 1,
        // then 2, then 3. Only growth of the in-play list within a frame of this loop is counted;
        // frames run by other helpers are not watched.
        while (released < count) {
            const size_t inPlay = pool->m_Foods.size();
            world.RunFrame(kDt);
            if (pool->m_Foods.size() > inPlay) released += pool->m_Foods.size() - inPlay;
            // A limit on total game time, not on this call, so that a pool that never releases
            // fails the test instead of hanging it.
            if (Now() > 60) {
                ADD_FAILURE() << "no release";
                break;
            }
        }
        return Now();
    }
    // A release due at `due` comes in the first frame at or after it.
    static void ExpectAt(double actual, double due) {
        // The window is one frame wide and shifted by 1e-6 to absorb rounding in the summed frame
        // times. With a due time of 2.00, a release at 2.00 passes and one at 2.02 fails.
        EXPECT_GE(actual, due - 1e-6);
        EXPECT_LT(actual, due + kDt - 1e-6);
    }
    // Fish stand in release order, so index 0 is the oldest still in play. An index past the end
    // throws, which fails the test.
    Foods* InPlay(size_t i) const { return pool->m_Foods.at(i).Get(); }
    static float Y(const Foods* f) { return f->GetTransform().Position().y; }

    GamePlay* hud = nullptr;
    FoodsManager* pool = nullptr;
    size_t released = 0;
};

TEST_F(FoodsTest, TheFirstBatchWaitsHiddenAboveTheScreenWithTheDesignersPoints) {
    Start();
    ASSERT_EQ(pool->m_queues.size(), 4u);
    EXPECT_TRUE(pool->m_Foods.empty());
    // Indexed like the queue, which keeps the order of the template names: Fish_1 is worth 1 and
    // Fish_4 is worth 5.
    const int32_t points[] = {1, 2, 3, 5};
    for (size_t i = 0; i < 4; ++i) {
        const Foods* fish = pool->m_queues[i].Get();
        ASSERT_NE(fish, nullptr);
        EXPECT_FALSE(fish->Object().ActiveSelf());
        EXPECT_EQ(fish->Object().Tag(), Tags::fish);
        EXPECT_EQ(fish->points, points[i]);
        const platform::Vector3 at = fish->GetTransform().Position();
        EXPECT_EQ(at.y, 13.5f);
        EXPECT_GE(at.x, -4.5f);
        EXPECT_LE(at.x, 4.6f);
    }
}

TEST_F(FoodsTest, ReleasesTwoSecondsInThenEveryDPlusOneHeldWhileTheWorldStandsStill) {
    Start();
    const double start = Now();
    pool->Spawn();
    const double r1 = RunUntilReleased(1);
    ExpectAt(r1, start + 2);
    Foods* first = InPlay(0);
    const float y1 = Y(first);
    // The fish has not fallen yet in the frame of its release, so the exact start height can be
    // compared.
    EXPECT_EQ(y1, 13.5f);

    // A new wave changes neither the rhythm nor the speed of a falling fish.
    waves->m_DefaultSpeed = 2;
    RunUntil(r1 + 1.2, kDt);
    // The fall is 5 / 1.5 units a second, so 1.2 s takes the fish 4 units down, from 13.5 to 9.5,
    // although the wave speed was doubled meanwhile.
    EXPECT_NEAR(Y(first), y1 - 1.2f * 5 / 1.5f, 1e-3);
    // Set back before the second release, so that each release happens at the wave speed kPeriod
    // is worked out for.
    waves->m_DefaultSpeed = 1;
    const double r2 = RunUntilReleased(2);
    ExpectAt(r2, r1 + kPeriod);

    // Paused across the third release: nothing is released and nothing falls.
    RunUntil(r2 + 1, kDt);
    game->m_Speed = 0;
    const float y2 = Y(InPlay(1));
    // The third release falls due about 2.22 s after the second. The pause runs from 1 s to about
    // 4.22 s after it and so covers that moment.
    RunUntil(r2 + kPeriod + 2, kDt);
    EXPECT_EQ(pool->m_Foods.size(), 2u);
    EXPECT_EQ(Y(InPlay(1)), y2);
    game->m_Speed = 1;
    const double back = Now();
    const double r3 = RunUntilReleased(3);
    // A release missed during a pause does not come at once on resuming: a whole new period is
    // counted from the first frame after it.
    ExpectAt(r3, back + kDt + kPeriod);

    // A pause that ends within the wait delays nothing.
    RunUntil(r3 + 0.5, kDt);
    game->m_Speed = 0;
    RunUntil(r3 + 1, kDt);
    game->m_Speed = 1;
    // Here the pause covers 0.5 s to 1 s of a wait of about 2.22 s, so the due time is still
    // counted from the third release.
    ExpectAt(RunUntilReleased(4), r3 + kPeriod);
}

TEST_F(FoodsTest, EatingPaysOnceEvenWhenTwoBodiesTouchInOneStep) {
    Start({"Fish_4"});
    // Starting from totals other than zero shows that eating adds to them: 3 food becomes 4, and
    // 10 gold plus the 5 of Fish_4 becomes 15. Paying for both bodies would give 5 and 20.
    hud->UpdateFood(3);
    hud->UpdateGold(10);
    pool->Spawn();
    RunUntilReleased(1);
    Foods* fish = InPlay(0);
    const platform::Vector3 at = fish->GetTransform().Position();
    platform::GameObject& left = TriggerArea(Tags::player, at, {0.5f, 0.5f});
    platform::GameObject& right = TriggerArea(Tags::player, at, {0.6f, 0.6f});
    // A single frame is a single physics step, so both areas meet the fish in the same step.
    world.RunFrame(kDt);
    const float popUpY = fish->effect->GetTransform().Position().y;  // where it was eaten
    EXPECT_EQ(hud->food, 4);
    EXPECT_EQ(hud->gold, 15);
    EXPECT_FALSE(fish->Object().ActiveSelf());
    EXPECT_TRUE(pool->m_Foods.empty());
    ASSERT_EQ(pool->m_queues.size(), 1u);
    EXPECT_EQ(pool->m_queues[0].Get(), fish);

    // The eat effect plays at the scene root, just under the pop-up's spot.
    platform::GameObject* eat = fish->eatEffect;
    // The fish is already switched off, and a child of an inactive object is inactive too, so the
    // effect can only play while detached from it.
    EXPECT_EQ(eat->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(eat->ActiveInHierarchy());
    EXPECT_TRUE(eat->GetComponent<platform::ParticleSystem>()->IsAlive());
    // A copy of the pop-up rises 2 units in 0.75 s, then goes.
    platform::GameObject* popUp = world.FindObject("FishPopUp");
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->GetTransform().Parent(), nullptr);
    EXPECT_NEAR(popUp->GetTransform().Position().x, at.x, 1e-5);
    EXPECT_NEAR(popUp->GetTransform().Position().y, popUpY, 1e-5);
    RunFor(0.1, kDt);
    EXPECT_NEAR(eat->GetTransform().Position().y, popUpY - 0.5f, 1e-5);
    // About 0.7 s into the rise the copy has covered nearly all of its 2 units; the next 0.1 s
    // takes it past its 0.75 s life.
    RunFor(0.6, kDt);
    EXPECT_GT(popUp->GetTransform().Position().y, popUpY + 1.9f);
    RunFor(0.1, kDt);
    EXPECT_EQ(world.FindObject("FishPopUp"), nullptr);

    // Both areas still stand at the release point, so left on they would eat the fish again as
    // soon as it came back and spoil the totals checked below.
    left.SetActive(false);
    right.SetActive(false);
    RunUntilReleased(2);
    EXPECT_EQ(InPlay(0), fish);
    // On its next release the fish has its effect back as a hidden child, ready for another meal.
    EXPECT_EQ(eat->GetTransform().Parent(), &fish->GetTransform());
    EXPECT_FALSE(eat->ActiveSelf());
    EXPECT_EQ(hud->food, 4);
    EXPECT_EQ(hud->gold, 15);
}

// The number on the pop-up is the gold of the very fish eaten, as the designer data sets it; it
// stays readable while it rises and fades out by the time it goes.
TEST_F(FoodsTest, ThePopUpShowsTheGoldOfTheFishEatenAndFadesAsItRises) {
    const testsupport::TempDir assets("fish");
    std::filesystem::create_directories(assets.path / "data");
    assets.Write("data/fish.json", R"({"Fish_1": {"points": 7}, "Fish_2": {"points": 40}})");
    // The asset folder has to be set before the templates are registered, and both before Start
    // clones them, or the clones would carry the built-in points. Fish_4 is absent from the file
    // and keeps its 5.
    world.Services().assets = assets.path;
    RegisterPickupTemplates(world);
    const std::map<FoodIDs, std::string> expected{
        {FoodIDs::fish_1, "+7"}, {FoodIDs::fish_2, "+40"}, {FoodIDs::fish_4, "+5"}};
    Start({"Fish_1", "Fish_2", "Fish_4"});
    pool->Spawn();
    std::set<std::string> shown;
    for (size_t eaten = 1; eaten <= expected.size(); ++eaten) {
        RunUntilReleased(eaten);
        // The fish of the round before has been eaten, so the newly released one is alone in play.
        Foods* fish = InPlay(0);
        SCOPED_TRACE(fish->Object().Name());
        platform::GameObject& mouth =
            TriggerArea(Tags::player, fish->GetTransform().Position(), {0.5f, 0.5f});
        world.RunFrame(kDt);
        mouth.SetActive(false);
        platform::GameObject* popUp = world.FindObject("FishPopUp");
        ASSERT_NE(popUp, nullptr);
        const auto* number = popUp->GetComponentInChildren<platform::TextRenderer>();
        const auto* capsule = popUp->GetComponent<platform::SpriteRenderer>();
        ASSERT_TRUE(number && capsule);
        EXPECT_EQ(number->text, expected.at(fish->foodID));
        shown.insert(number->text);
        RunFor(0.36, kDt);
        EXPECT_GT(number->color.a, 0.8f);
        // Capsule and number fade together, so neither is left showing without the other.
        EXPECT_EQ(capsule->color.a, number->color.a);
        RunFor(0.34, kDt);
        EXPECT_LT(number->color.a, 0.3f);
        RunFor(0.1, kDt);
        EXPECT_EQ(world.FindObject("FishPopUp"), nullptr);
    }
    // Three different texts prove that each kind of fish came up once, since a repeated kind would
    // add nothing to the set.
    EXPECT_EQ(shown.size(), expected.size());
}

// Drawn as a phone shows it: dark letters on the yellow capsule, not an empty capsule.
class FoodsDrawing : public FoodsTest {
protected:
    OffscreenFrame frame{world};
};

TEST_F(FoodsDrawing, ThePopUpsNumberIsDrawnInInkOnTheCapsule) {
    Start({"Fish_4"});
    pool->Spawn();
    RunUntilReleased(1);
    // Eaten mid-screen, in view.
    InPlay(0)->GetTransform().SetPosition({0, 0, 0});
    TriggerArea(Tags::player, {0, 0, 0}, {0.5f, 0.5f});
    world.RunFrame(kDt);
    const platform::GameObject* popUp = world.FindObject("FishPopUp");
    ASSERT_NE(popUp, nullptr);
    frame.Draw();
    const platform::Vector2 at = popUp->GetTransform().Position().XY();
    int ink = 0, yellow = 0;
    // Stepping by one pixel's width samples the capsule about once per pixel, so the counts below
    // are roughly pixel counts and depend on the frame's scale.
    const float pixel = 1 / frame.PixelsPerUnit();
    // Inside the capsule's outline, which is inked too.
    for (float dx = -0.4f; dx <= 0.4f; dx += pixel) {
        for (float dy = -0.18f; dy <= 0.18f; dy += pixel) {
            const SDL_Color c = frame.At(at + platform::Vector2{dx, dy});
            // The capsule's navy ink, bluer than the sky around it.
            ink += c.r < 70 && c.g < 70 && c.b > 45;
            yellow += c.r > 200 && c.g > 140 && c.b < 120;
        }
    }
    EXPECT_GT(ink, 60) << "no number on the capsule";
    EXPECT_GT(yellow, 200) << "no capsule";
}

TEST_F(FoodsTest, AMissedFishPaysNothingAndFallsAgainFromItsColumn) {
    Start({"Fish_2"});
    // The strip is wide enough to cross every column. In 0.5 s a fish falls about 1.67 units, from
    // 13.5 to about 11.8, and so passes through it.
    TriggerArea(Tags::boundary, {0, 12.4f, 0}, {40, 0.5f});
    pool->Spawn();
    RunUntilReleased(1);
    Foods* fish = InPlay(0);
    const float column = fish->GetTransform().Position().x;
    RunFor(0.5, kDt);
    EXPECT_FALSE(fish->Object().ActiveSelf());
    EXPECT_TRUE(pool->m_Foods.empty());
    ASSERT_EQ(pool->m_queues.size(), 1u);
    EXPECT_EQ(hud->food, 0);
    EXPECT_EQ(hud->gold, 0);

    RunUntilReleased(2);
    ASSERT_EQ(pool->m_Foods.size(), 1u);
    EXPECT_EQ(InPlay(0), fish);  // reused, not a new clone
    EXPECT_TRUE(pool->m_queues.empty());
    // Only the height is reset; the column drawn when the fish was cloned stays with it for later
    // falls.
    EXPECT_EQ(fish->GetTransform().Position(), (platform::Vector3{column, 13.5f, 0}));
}

TEST_F(FoodsTest, AnEmptyQueueGetsOneNewCloneOfEveryTemplate) {
    Start({"Fish_1", "Fish_3"});
    // Noted before Spawn, because the releases empty the queue and the old fish must be told apart
    // from the new ones.
    const std::vector<Foods*> firstBatch{pool->m_queues[0].Get(), pool->m_queues[1].Get()};
    pool->Spawn();
    RunUntilReleased(2);
    EXPECT_TRUE(pool->m_queues.empty());
    // The third release finds the queue empty: both templates are cloned, one clone goes into play
    // and the other stays queued.
    RunUntilReleased(3);
    ASSERT_EQ(pool->m_Foods.size(), 3u);
    ASSERT_EQ(pool->m_queues.size(), 1u);
    for (Foods* fresh : {InPlay(2), pool->m_queues[0].Get()}) {
        EXPECT_EQ(std::count(firstBatch.begin(), firstBatch.end(), fresh), 0);
        const platform::Vector3 at = fresh->GetTransform().Position();
        EXPECT_GE(at.x, -4.5f);
        EXPECT_LE(at.x, 4.6f);
        EXPECT_EQ(at.y, 13.5f);
    }
    // Which clone goes first is left open; they only have to be of different kinds.
    EXPECT_NE(InPlay(2)->foodID, pool->m_queues[0]->foodID);
}

// The penguin's reach is the 9:16 play column (5.4 units each side) less the board and a margin,
// about 4.6 units: every column the run's fish templates get, in many batches, lies within the
// obstacles' own columns, and they spread over the whole of it.
TEST_F(FoodsTest, EveryFishColumnLiesWithinThePenguinsReach) {
    // Start is not used here, since it would replace the run's own template list, which is what
    // this test is about.
    BuildRun(1);
    BuildFoodsSystem(world);
    pool = FoodsManager::Instance();
    ASSERT_NE(pool, nullptr);
    ASSERT_FALSE(pool->m_ListObjFoods.empty());
    FirstFrame(kDt);
    for (int batch = 0; batch < 200; ++batch) pool->CreateNewFood();
    // The 200 batches made here plus the one from the first frame; without Spawn none of them
    // leaves the queue.
    ASSERT_EQ(pool->m_queues.size(), 201 * pool->m_ListObjFoods.size());
    float lo = 0, hi = 0;
    for (const auto& queued : pool->m_queues) {
        const float x = queued->GetTransform().Position().x;
        EXPECT_GE(x, -4.5f);
        EXPECT_LE(x, 4.6f);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // Both bounds began at 0, well inside the range, so passing takes real fish close to each end.
    EXPECT_LT(lo, -4.3f);
    EXPECT_GT(hi, 4.4f);
}

TEST_F(FoodsTest, RefreshAllClearsThePlayAtTheEndOfTheFrameAndStopsReleasing) {
    Start();
    pool->Spawn();
    RunUntilReleased(2);
    const std::vector<Foods*> falling{InPlay(0), InPlay(1)};
    pool->RefreshAll();
    // RefreshAll leaves the list untouched when it returns; the fish go during the next frame.
    EXPECT_EQ(pool->m_Foods.size(), 2u);
    world.RunFrame(kDt);
    EXPECT_TRUE(pool->m_Foods.empty());
    // These are the two of the four fish that had not been released yet.
    EXPECT_EQ(pool->m_queues.size(), 2u);  // cleared fish are not queued again
    for (const Foods* f : falling) EXPECT_FALSE(f->Object().ActiveSelf());
    // Long enough for several releases at the usual rhythm, had the pool kept going.
    RunFor(10, kDt);
    EXPECT_TRUE(pool->m_Foods.empty());
}

// One state of the data file, with the points Fish_1 should end up with and the number of log
// lines that should mention the file.
struct FishFileCase {
    const char* name;
    const char* text;  // null: no file
    int32_t fish1Points;
    size_t warnings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct; it makes a failure show the case name.
void PrintTo(const FishFileCase& c, std::ostream* os) {
    *os << c.name;
}

class FishFileTest : public PickupFixture, public ::testing::WithParamInterface<FishFileCase> {};

TEST_P(FishFileTest, BadDataLogsOneLineAndKeepsTheBuiltInPoints) {
    const FishFileCase& c = GetParam();
    const testsupport::TempDir assets("fish");
    std::filesystem::create_directories(assets.path / "data");
    if (c.text) assets.Write("data/fish.json", c.text);
    world.Services().assets = assets.path;
    // Capturing has to start before the registration, which is where the file is read and
    // complained about.
    platform::LogCapture log;
    RegisterPickupTemplates(world);
    size_t lines = 0;
    for (const std::string& line : log.Lines()) lines += line.find("fish.json") != line.npos;
    EXPECT_EQ(lines, c.warnings);
    const platform::GameObject* fish1 = world.Clone("Fish_1");
    const platform::GameObject* fish4 = world.Clone("Fish_4");
    ASSERT_TRUE(fish1 && fish4);
    EXPECT_EQ(fish1->GetComponent<Foods>()->points, c.fish1Points);
    // None of the files lists Fish_4, so it keeps its 5 points whatever happens to the Fish_1
    // entry.
    EXPECT_EQ(fish4->GetComponent<Foods>()->points, 5);
}

// Broken lacks its last closing brace, while NotANumber and Negative are well-formed JSON with an
// unusable value. The case names become part of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, FishFileTest,
    ::testing::Values(FishFileCase{"Good", R"({"Fish_1": {"points": 7}})", 7, 0},
                      FishFileCase{"Missing", nullptr, 1, 1},
                      FishFileCase{"Broken", R"({"Fish_1": {"points": 7})", 1, 1},
                      FishFileCase{"NotANumber", R"({"Fish_1": {"points": "lots"}})", 1, 1},
                      FishFileCase{"Negative", R"({"Fish_1": {"points": -3}})", 1, 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
