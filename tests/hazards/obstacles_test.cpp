/*
 * Drives falling obstacles through a simulated world and checks how they fall, get pooled, end the
 * run and get their shapes. Tests register templates first, then add the game, waves or pool, run
 * the world until play has begun, and only then place obstacles by hand or let the waves release
 * them. Fall checks turn a number of fixed steps into a distance, while pool checks ask which of
 * the pool's two lists holds an obstacle. The later template tests swap the small stand-alone
 * templates for the game's registered ones and compare collider outlines with pixel positions in
 * the art.
 */
#include <cmath>
#include <string>
#include <vector>

#include "hazards/detect_obstacle_for_delete.h"
#include "platform/log/log.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/sprite_renderer.h"
#include "run/player.h"
#include "tests/hazards/hazard_fixture.h"

using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr double kStep = platform::GameTime::FixedDeltaTime;

// Adds hand placement and list queries to the hazard fixture. InPlay and Queued dereference the
// pool, so a test must have added one before calling them; Place also works without a pool.
class ObstacleTest : public HazardFixture {
protected:
    // A trigger area tagged `tag`, `size` wide and high, centred at `at`.
    GameObject& Area(const std::string& tag, Vector3 at, Vector2 size) {
        GameObject& o = world.CreateObject(tag);
        o.SetTag(tag);
        o.GetTransform().localPosition = at;
        auto& box = o.AddComponent<platform::BoxCollider2D>();
        box.size = size;
        box.isTrigger = true;
        return o;
    }
    Obstacle& Place(const std::string& name, Vector3 at) {
        // The clone is used unchecked, so the template must be registered under this name before
        // Place is called.
        Obstacle* o = world.Clone(name)->GetComponent<Obstacle>();
        o->UpdatePos(at);
        if (pool) pool->Add(o);
        return *o;
    }
    bool InPlay(const Obstacle* o) const { return Holds(pool->m_Obstacles, o); }
    bool Queued(const Obstacle* o) const { return Holds(pool->m_Queues, o); }
    static bool Holds(const std::vector<platform::Ref<Obstacle>>& list, const Obstacle* o) {
        // Counting rather than stopping at the first match exposes duplicates: an obstacle listed
        // twice fails the expectation and also reads as not held.
        int n = 0;
        for (const auto& r : list) n += r.Get() == o;
        EXPECT_LE(n, 1);
        return n == 1;
    }
    // Each frame lasts exactly one fixed step, so a number of steps converts directly into a fall
    // distance.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(kStep);
    }
};

}  // namespace

// Wave 1 at w = 2, wave 2 at w = 1; the run controller has no pool, so it stops after starting
// wave 1 and the speeds stay in the test's hands.
TEST_F(ObstacleTest, FallSpeedIsFixedWhenPlacedAndStopsWhileTheRunStandsStill) {
    AddTemplate("Rock", {ObstacleName::Meteorite, Level::Small});
    AddGame();
    AddWaves({WaveOf({"Rock"}, 2, 5), WaveOf({"Rock"}, 1, 5)});
    Run(2.2, kStep);
    // The speeds below depend on wave 1 being current. The pointer leads into m_Datalist itself,
    // so the list must not be resized while the test switches waves.
    ASSERT_EQ(waves->m_CurrentData, &waves->m_Datalist[0]);

    // At w = 2, 50 steps cover 2.5 units; at w = 1 the same 50 steps cover 5. A smaller wave value
    // therefore means a faster fall.
    Obstacle& slow = Place("Rock", {0, 0, 0});
    EXPECT_FLOAT_EQ(slow.smoothing, 2);
    Steps(50);
    EXPECT_NEAR(slow.GetTransform().Position().y, -2.5f, 1e-3f);

    // A new wave speeds the run up; the one already falling keeps its speed.
    waves->m_CurrentData = &waves->m_Datalist[1];
    Obstacle& fast = Place("Rock", {2, 0, 0});
    Steps(50);
    EXPECT_NEAR(slow.GetTransform().Position().y, -5, 1e-3f);
    EXPECT_NEAR(fast.GetTransform().Position().y, -5, 1e-3f);
    // Exact equality holds because the fall never touches x.
    EXPECT_EQ(slow.GetTransform().Position().x, 0);

    // Zero halts obstacles already falling without erasing their own speeds, which the resumed run
    // further down relies on.
    game->m_Speed = 0;
    // Placed while the run stands still: it has no fall speed and waits where it is.
    Obstacle& still = Place("Rock", {-2, 0, 0});
    Steps(50);
    EXPECT_NEAR(slow.GetTransform().Position().y, -5, 1e-3f);
    EXPECT_NEAR(fast.GetTransform().Position().y, -5, 1e-3f);

    // Both resume at the speed they were placed with: slow goes from -5 to -7.5, fast from -5 to
    // -10. The third stays at 0, since its speed was settled while the run stood still.
    game->m_Speed = 1;
    Steps(50);
    EXPECT_NEAR(slow.GetTransform().Position().y, -7.5f, 1e-3f);
    EXPECT_NEAR(fast.GetTransform().Position().y, -10, 1e-3f);
    EXPECT_EQ(still.GetTransform().Position().y, 0);
    // A speed worked out by dividing by zero would show up here as infinity or NaN.
    EXPECT_TRUE(std::isfinite(still.velocity.y));
}

// The boundary sits just below where obstacles start, so each release is pooled in its first
// step. Wave 3's template is another one of wave 1's kind and level.
TEST_F(ObstacleTest, PooledObstacleIsReusedForTheSameKindAndLevelOnly) {
    AddTemplate("RockSmallA", {ObstacleName::Meteorite, Level::Small});
    AddTemplate("RockNormal", {ObstacleName::Meteorite, Level::Normal});
    AddTemplate("RockSmallB", {ObstacleName::Meteorite, Level::Small});
    // The last entry of a wave list is not played, so a fourth wave is needed for the third to
    // run.
    AddRun({WaveOf({"RockSmallA"}, 1, 1), WaveOf({"RockNormal"}, 1, 1),
            WaveOf({"RockSmallB"}, 1, 2), WaveOf({"RockSmallA"}, 1, 1)});
    // The area spans y from 12.7 to 13.3.
    Area(Tags::boundary, {0, 13, 0}, {40, 0.6f});
    Run(30);

    // Wave 3, the last one played, goes on releasing the same pooled rock.
    ASSERT_GE(placements.size(), 4u);
    Obstacle* small = placements[0].obstacle;
    Obstacle* normal = placements[1].obstacle;
    EXPECT_NE(small, normal);
    // From the third placement on, wave 3 asks for RockSmallB but receives the clone made from
    // RockSmallA, because reuse matches kind and level, not template name. That is why RockSmallB
    // is never cloned.
    for (size_t i = 2; i < placements.size(); ++i) EXPECT_EQ(placements[i].obstacle, small) << i;
    EXPECT_EQ(clones["RockSmallA"], 1);
    EXPECT_EQ(clones["RockNormal"], 1);
    EXPECT_EQ(clones["RockSmallB"], 0);
    EXPECT_TRUE(pool->m_Obstacles.empty());
    EXPECT_TRUE(Queued(small));
    EXPECT_TRUE(Queued(normal));
    EXPECT_FALSE(small->Object().ActiveSelf());
    EXPECT_TRUE(small->dead);
}

// Two penguin colliders touch the obstacle in the same step; one far away keeps falling until the
// run controller stops the world half a second later.
TEST_F(ObstacleTest, PenguinContactEndsTheRunOnceAndTheObstacleVanishesAtOnce) {
    AddTemplate("Rock", {ObstacleName::Meteorite, Level::Small});
    AddGame();
    AddPool();
    auto& penguin = world.CreateObject("Penguin").AddComponent<Player>();
    Run(0.1, kStep);
    // Set by hand so that finding it false after the hit proves the contact cleared it.
    penguin.canMove = true;
    Obstacle& other = Place("Rock", {4, 5, 0});
    Obstacle& hit = Place("Rock", {0, 0.3f, 0});
    // The two penguin areas overlap, covering x from -0.5 to 0.5 and from -0.3 to 0.7, so the rock
    // at x = 0 meets both. The fish area surrounds the rock as well and must not alter the
    // outcome.
    Area(Tags::player, {0, 0, 0}, {1, 0.5f});
    Area(Tags::player, {0.2f, 0, 0}, {1, 0.5f});
    Area(Tags::fish, {0, 0.3f, 0}, {1, 1});
    Steps(1);

    EXPECT_FALSE(hit.Object().ActiveSelf());
    EXPECT_TRUE(hit.dead);
    EXPECT_FALSE(InPlay(&hit));
    EXPECT_TRUE(Queued(&hit));
    EXPECT_FALSE(penguin.canMove);
    EXPECT_TRUE(game->IsOver());
    // The world keeps moving for a while after the hit, so the other rock must still sink during
    // the next 10 steps.
    const float y0 = other.GetTransform().Position().y;
    Steps(10);
    EXPECT_LT(other.GetTransform().Position().y, y0);
    EXPECT_TRUE(InPlay(&other));

    Steps(40);
    const float y1 = other.GetTransform().Position().y;
    Steps(10);
    // Compared exactly, because a stopped world must not move the rock even slightly.
    EXPECT_EQ(other.GetTransform().Position().y, y1);
    // A second end of the run would have found the offer used and ended it for good.
    EXPECT_FALSE(game->isDead);
}

// Follows obstacles between the two lists: Add brings one into play and takes it off the queue,
// Dead does the reverse and deactivates it.
TEST_F(ObstacleTest, PoolKeepsAnObstacleInOneListAndClearingLeavesTheQueue) {
    AddTemplate("Rock", {ObstacleName::Meteorite, Level::Small});
    AddPool();
    Run(0.1);
    Obstacle& a = Place("Rock", {0, 5, 0});
    Obstacle& b = Place("Rock", {1, 5, 0});
    Obstacle& gone = Place("Rock", {2, 5, 0});
    Obstacle& queued = Place("Rock", {3, 5, 0});
    // Adding an obstacle already in play changes nothing, so the count stays at 4.
    pool->Add(&a);
    EXPECT_EQ(pool->m_Obstacles.size(), 4u);
    pool->Dead(&queued);
    EXPECT_FALSE(InPlay(&queued));
    EXPECT_TRUE(Queued(&queued));
    EXPECT_FALSE(queued.Object().ActiveSelf());
    pool->Add(&queued);
    EXPECT_TRUE(InPlay(&queued));
    EXPECT_FALSE(Queued(&queued));
    pool->Dead(&queued);

    // Destroyed while the pool still lists it, so RefreshAll has to cope with an entry whose
    // object is gone.
    world.Destroy(gone.Object());
    world.RunFrame(1.0 / 60);
    pool->RefreshAll();
    world.RunFrame(1.0 / 60);
    EXPECT_TRUE(pool->m_Obstacles.empty());
    // Clearing deactivates a and b without queueing them; only the obstacle sent through Dead
    // remains available for reuse.
    ASSERT_EQ(pool->m_Queues.size(), 1u);
    EXPECT_EQ(pool->m_Queues[0].Get(), &queued);
    EXPECT_FALSE(a.Object().ActiveSelf());
    EXPECT_FALSE(b.Object().ActiveSelf());
}

TEST_F(ObstacleTest, SolidCollisionWithTheDeleterDestroysObstaclesOnly) {
    GameObject& deleter = world.CreateObject("Deleter");
    deleter.AddComponent<platform::BoxCollider2D>().size = {4, 1};
    deleter.AddComponent<DetectObstacleForDelete>();
    // Returns a Ref instead of a plain reference because the object may be destroyed, after which
    // the handle tests false. The boxes are not triggers, so they meet the deleter, which spans y
    // from -0.5 to 0.5, as solid bodies.
    const auto solid = [&](const std::string& tag, float x) -> platform::Ref<GameObject> {
        GameObject& o = world.CreateObject(tag);
        o.SetTag(tag);
        o.GetTransform().localPosition = {x, 0.5f, 0};
        o.AddComponent<platform::BoxCollider2D>();
        return &o;
    };
    const platform::Ref<GameObject> rock = solid(Tags::obstacle, -1);
    const platform::Ref<GameObject> fish = solid(Tags::fish, 1);
    Steps(2);
    EXPECT_FALSE(rock);
    EXPECT_TRUE(fish);
}

namespace {

class ObstacleTemplateTest : public ObstacleTest {
protected:
    ObstacleTemplateTest() {
        world.Services().assets = std::string(STARFLOE_SOURCE_DIR) + "/assets";
    }
    // The outline's points in local units.
    std::vector<Vector2> Outline(const std::string& name) {
        GameObject* o = world.Clone(name);
        EXPECT_NE(o, nullptr) << name;
        // A missing template is reported here, but a missing collider only yields an empty list,
        // which the callers' own point checks must catch.
        if (!o) return {};
        auto* hit = o->GetComponent<platform::PolygonCollider2D>();
        return hit ? hit->points : std::vector<Vector2>{};
    }
};

bool HasPoint(const std::vector<Vector2>& points, Vector2 p) {
    for (Vector2 q : points) {
        if (std::abs(q.x - p.x) < 1e-4f && std::abs(q.y - p.y) < 1e-4f) return true;
    }
    return false;
}

}  // namespace

TEST_F(ObstacleTemplateTest, EveryTemplateIsAFallingTriggerOnItsArt) {
    // Capturing has to start before registration, since that is when the warnings would be logged.
    platform::LogCapture log;
    RegisterObstacleTemplates(world);
    EXPECT_TRUE(log.Lines(platform::LogLevel::Warning).empty());
    for (const char* name : {"Meteorite_Small", "Meteorite_Normal", "Meteorite_Super", "Ice_Small",
                             "Ice_Normal", "Ice_Super", "Planet_Small", "Planet_Normal",
                             "Planet_Super", "BlackHole_Normal", "BlackHole_Super"}) {
        SCOPED_TRACE(name);
        GameObject* o = world.Clone(name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Tag(), Tags::obstacle);
        const Obstacle* obstacle = o->GetComponent<Obstacle>();
        const std::optional<ObstacleKind> kind = ObstacleTemplateKind(world, name);
        ASSERT_TRUE(obstacle && kind);
        EXPECT_EQ(obstacle->m_Type, kind->type);
        EXPECT_EQ(obstacle->m_Level, kind->level);
        const auto* sprite = o->GetComponent<platform::SpriteRenderer>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->sortingOrder, 5);
        const auto* hit = o->GetComponent<platform::PolygonCollider2D>();
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit->isTrigger);
        EXPECT_GE(hit->points.size(), 3u);
        // Three points do not prove a usable shape; the outline must also break down into at least
        // one piece.
        EXPECT_FALSE(hit->Pieces({1, 1}).empty());
    }
    // Pixels of the sprite, y down, to units about its middle, y up: a circle becomes 8 points.
    const std::vector<Vector2> planet = Outline("Planet_Normal");  // (230, 200) r 116 of 460x400
    // The circle's centre (230, 200) is the middle of the 460x400 sprite, so its points lie around
    // the origin, and 116 pixels at 100 per unit give a radius of 1.16.
    ASSERT_EQ(planet.size(), 8u);
    EXPECT_TRUE(HasPoint(planet, {1.16f, 0}));
    EXPECT_TRUE(HasPoint(planet, {0, 1.16f}));
    EXPECT_TRUE(HasPoint(planet, {-1.16f, 0}));
    const std::vector<Vector2> hole = Outline("BlackHole_Super");  // (260, 260) r 125 of 520x520
    EXPECT_TRUE(HasPoint(hole, {0, -1.25f}));
    const std::vector<Vector2> rock = Outline("Meteorite_Small");  // meteorite_1, 200x240
    EXPECT_EQ(rock.size(), 11u);
    // Pixel (33, 143) lies 67 left of and 23 below the middle (100, 120), giving (-0.67, -0.23).
    // The y subtraction is reversed because pixel rows count downwards.
    EXPECT_TRUE(HasPoint(rock, {(33 - 100) / 100.0f, (120 - 143) / 100.0f}));
    EXPECT_TRUE(HasPoint(rock, {(96 - 100) / 100.0f, (120 - 221) / 100.0f}));
}

TEST_F(ObstacleTemplateTest, MissingOutlinesStillGiveEveryObstacleAHitShape) {
    const testsupport::TempDir empty("no-assets");
    // Replaces the asset folder set by the constructor, and must come before registration, which
    // looks for the outlines there.
    world.Services().assets = empty.path;
    platform::LogCapture log;
    RegisterObstacleTemplates(world);
    // One warning covers the whole set, not one for each template.
    EXPECT_EQ(log.Lines(platform::LogLevel::Warning).size(), 1u);
    const std::vector<Vector2> points = Outline("Ice_Super");
    EXPECT_EQ(points.size(), 8u);
}
