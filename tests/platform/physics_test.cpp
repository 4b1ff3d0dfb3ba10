/*
 * Runs small scenes through the physics system and checks which contacts the components on both
 * objects are told of, and when. Box builds an object with a collider and a ContactLog,
 * world.RunFrame moves time on, and the logs made by Box write to one shared list, so line order
 * is callback order. Take empties that list, so a later check sees only what happened since. The
 * two tests that loop over cases build a new World for each case, which keeps bodies of one case
 * away from the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/scene/world.h"

using namespace platform;

namespace {

// Notes every contact as "<kind> <own name> <- <other's tag>".
class ContactLog : public Component {
public:
    // Only a reference is kept, so logs given the same vector append to one list.
    explicit ContactLog(std::vector<std::string>& lines) : m_Lines(lines) {}
    // Optional hook that lets a test destroy or switch off objects from inside a contact callback.
    // Collisions do not call it.
    std::function<void(GameObject&)> onTrigger;

protected:
    // The line is pushed before the hook runs, so the contact is on record even when the hook
    // destroys this object.
    void OnTriggerContact(GameObject& other) override {
        m_Lines.push_back("trigger " + Object().Name() + " <- " + other.Tag());
        if (onTrigger) onTrigger(other);
    }
    void OnCollision(GameObject& other) override {
        m_Lines.push_back("collision " + Object().Name() + " <- " + other.Tag());
    }

private:
    std::vector<std::string>& m_Lines;
};

// An obstacle that falls at a steady speed, as the hazards do.
class Faller : public Component {
public:
    float speed = 3;

protected:
    // Writes the transform and gives no body a velocity, so physics has to pick the movement up
    // from the transform. At speed 3 and a delta of 1/60 s the object drops 0.05 units.
    void OnUpdate() override {
        Vector3 p = GetTransform().localPosition;
        p.y -= speed * static_cast<float>(GetWorld().Time().DeltaTime());
        GetTransform().localPosition = p;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    World world;
    // Must stay below world: members are initialised in declaration order and this one uses it.
    // The world takes ownership of the system.
    PhysicsSystem& physics = world.AddSystem(std::make_unique<PhysicsSystem>(world));
    std::vector<std::string> lines;

    // The tag differs from the name, so a line such as "trigger penguin <- obstacleTag" proves
    // that the other's tag was passed. With the default size, two boxes on the x axis overlap
    // while their centres are less than 1 apart.
    GameObject& Box(const std::string& name, Vector2 at, bool trigger, Vector2 size = {1, 1}) {
        GameObject& o = world.CreateObject(name);
        o.SetTag(name + "Tag");
        o.GetTransform().localPosition = {at.x, at.y, 0};
        auto& box = o.AddComponent<BoxCollider2D>();
        box.size = size;
        box.isTrigger = trigger;
        o.AddComponent<ContactLog>(lines);
        return o;
    }
    // Sets the local position, so for an object with a parent the point is relative to that
    // parent.
    void MoveTo(GameObject& o, Vector2 at) { o.GetTransform().localPosition = {at.x, at.y, 0}; }
    // A tenth of a second: several physics steps.
    void Run(int frames = 6) {
        for (int i = 0; i < frames; ++i) world.RunFrame(1.0 / 60);
    }
    // Swapping empties the list but keeps the same vector object, which the logs still refer to.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }
};

using Lines = std::vector<std::string>;

// One sensor on either side makes the contact a trigger for both; a collision needs both flags
// off.
TEST_F(PhysicsTest, ContactKindFollowsSensorsAndBothSidesHearTheOthersTag) {
    struct Case {
        bool penguinTrigger;
        bool obstacleTrigger;
        std::string kind;
    };
    for (const Case& c : {Case{true, false, "trigger"}, Case{false, true, "trigger"},
                          Case{true, true, "trigger"}, Case{false, false, "collision"}}) {
        SCOPED_TRACE(c.kind + (c.penguinTrigger ? " penguin sensor" : "") +
                     (c.obstacleTrigger ? " obstacle sensor" : ""));
        World w;
        w.AddSystem(std::make_unique<PhysicsSystem>(w));
        std::vector<std::string> heard;
        for (auto [name, trigger, x] : {std::tuple{"penguin", c.penguinTrigger, 0.f},
                                        std::tuple{"obstacle", c.obstacleTrigger, 0.5f}}) {
            GameObject& o = w.CreateObject(name);
            o.SetTag(std::string(name) + "Tag");
            o.GetTransform().localPosition = {x, 0, 0};
            o.AddComponent<BoxCollider2D>().isTrigger = trigger;
            o.AddComponent<ContactLog>(heard);
        }
        for (int i = 0; i < 6; ++i) w.RunFrame(1.0 / 60);
        // The comparison is ordered and exact: the penguin, created first, is told first, and six
        // frames of overlap add no further lines.
        EXPECT_EQ(heard,
                  (Lines{c.kind + " penguin <- obstacleTag", c.kind + " obstacle <- penguinTag"}));
    }
}

TEST_F(PhysicsTest, TriggerReportsOnlyWhenOverlapBegins) {
    Box("penguin", {0, 0}, true);
    GameObject& obstacle = Box("obstacle", {5, 0}, false);
    Run();
    EXPECT_TRUE(Take().empty());

    // Centres 0.8 apart leave the unit boxes overlapping by 0.2.
    MoveTo(obstacle, {0.8f, 0});
    Run();
    EXPECT_EQ(Take(), (Lines{"trigger penguin <- obstacleTag", "trigger obstacle <- penguinTag"}));

    MoveTo(obstacle, {0.3f, 0.2f});  // still overlapping, moved within
    // A full second, so a contact repeated at each step would show up.
    Run(60);
    EXPECT_TRUE(Take().empty());

    // Leaving is silent, but it has to be noticed, or the return below would not count as a new
    // begin.
    MoveTo(obstacle, {3, 0});
    Run();
    EXPECT_TRUE(Take().empty());
    MoveTo(obstacle, {0, 0.5f});
    Run();
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(PhysicsTest, ReenabledColliderReportsANewBegin) {
    GameObject& penguin = Box("penguin", {0, 0}, true);
    Box("obstacle", {0.5f, 0}, false);
    Run();
    ASSERT_EQ(Take().size(), 2u);
    auto& box = *penguin.GetComponent<BoxCollider2D>();

    box.SetEnabled(false);
    Run();
    // Only the obstacle is counted: a disabled collider has no body.
    EXPECT_EQ(physics.BodyCount(), 1);
    EXPECT_TRUE(Take().empty());
    box.SetEnabled(true);
    Run();
    EXPECT_EQ(Take().size(), 2u);

    // Off and on again before the next step still counts as leaving and coming back.
    box.SetEnabled(false);
    // The collider is enabled at the step before and at the step after, so comparing the flag at
    // each step would miss this. The old contact has to be forgotten when the collider is
    // disabled.
    box.SetEnabled(true);
    Run();
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(PhysicsTest, DisabledColliderReportsNothing) {
    GameObject& penguin = Box("penguin", {0, 0}, true);
    penguin.GetComponent<BoxCollider2D>()->SetEnabled(false);
    GameObject& obstacle = Box("obstacle", {3, 0}, false);
    Run();
    // Lands exactly on the penguin, whose collider was switched off before the first frame.
    MoveTo(obstacle, {0, 0});
    Run();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(physics.BodyCount(), 1);
}

TEST_F(PhysicsTest, ObjectDestroyedByAContactIsNotToldLater) {
    // The penguin meets two obstacles in one step and is knocked out by the first it hears of.
    GameObject& penguin = Box("penguin", {0, 0}, true);
    // Each obstacle overlaps the penguin by 0.4, but they are 1.2 apart and do not touch each
    // other, so no line comes from the pair.
    Box("first", {0.6f, 0}, false);
    Box("second", {-0.6f, 0}, false);
    int hits = 0;
    penguin.GetComponent<ContactLog>()->onTrigger = [&](GameObject&) {
        ++hits;
        world.Destroy(penguin);
    };
    Run();
    EXPECT_EQ(hits, 1);
    // Its contact with the other obstacle is dropped on both sides; one obstacle at most heard.
    EXPECT_LE(Take().size(), 2u);
    // The two obstacles remain.
    EXPECT_EQ(physics.BodyCount(), 2);

    Run(30);  // the penguin's memory is gone: nothing refers to it any more
    EXPECT_TRUE(Take().empty());
}

TEST_F(PhysicsTest, ObjectsDestroyedTogetherWithTheirContactCauseNoCallback) {
    GameObject& penguin = Box("penguin", {0, 0}, true);
    GameObject& obstacle = Box("obstacle", {4, 0}, false);
    MoveTo(obstacle, {0.5f, 0});
    // No frame has run since the boxes were made to overlap, so the contact has never been
    // reported when both objects go.
    world.Destroy(penguin);
    world.Destroy(obstacle);
    Run();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(physics.BodyCount(), 0);
}

TEST_F(PhysicsTest, DeactivatedObjectsLeaveTheWorld) {
    GameObject& penguin = Box("penguin", {0, 0}, true);
    GameObject& parent = world.CreateObject("wave");
    GameObject& obstacle = Box("obstacle", {0.5f, 0}, false);
    // The collider sits on the child, so switching the parent off and on has to reach down to it.
    obstacle.SetParent(&parent);
    Run();
    ASSERT_EQ(Take().size(), 2u);
    ASSERT_EQ(physics.BodyCount(), 2);

    parent.SetActive(false);
    EXPECT_EQ(physics.BodyCount(), 1);  // at once, not at the next step
    Run();
    EXPECT_TRUE(Take().empty());

    parent.SetActive(true);  // back while overlapping: a fresh begin
    Run();
    EXPECT_EQ(Take().size(), 2u);

    // A contact that begins in the same step as a hook switches the other side off is dropped.
    penguin.GetComponent<ContactLog>()->onTrigger = [&](GameObject&) { parent.SetActive(false); };
    // The two still overlap when the hook is set, so they must part first for the return to be a
    // new begin.
    MoveTo(obstacle, {5, 0});
    Run();
    MoveTo(obstacle, {0.5f, 0});
    Run();
    // The penguin hears first and its hook switches the obstacle's parent off, so the obstacle's
    // own line never comes.
    EXPECT_EQ(Take(), Lines{"trigger penguin <- obstacleTag"});
    EXPECT_EQ(physics.BodyCount(), 1);
}

TEST_F(PhysicsTest, PolygonHitsWhereItsPointsAre) {
    const std::vector<Vector2> triangle{{0, 0}, {2, 0}, {0, 2}};
    // Ten points on the unit circle, 36 degrees apart. Box2D allows at most eight vertices in one
    // polygon, so this outline needs more than one shape.
    std::vector<Vector2> decagon;
    for (int i = 0; i < 10; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / 10;
        decagon.push_back({std::cos(a), std::sin(a)});
    }
    struct Case {
        const char* what;
        std::vector<Vector2> points;
        Vector3 scale;
        float rotation;
        // Offset from the obstacle's position, not a world position.
        Vector2 probe;
        bool hit;
    };
    // The long edge is x + y = 2, so (0.9, 0.9) is inside and (1.5, 1.5) is not. Doubling the
    // width moves the corner to (4, 0), and (3, 0.3) falls inside. A quarter turn sends (x, y) to
    // (-y, x), which puts the triangle left of the y axis. The seam probe lies halfway between
    // point 0 at (1, 0) and point 7 at (-0.309, -0.951). The probe of the concave case is within
    // the outline, so a miss shows that no shape was made.
    const std::vector<Case> cases{
        {"inside the triangle", triangle, Vector3::One(), 0, {0.4f, 0.4f}, true},
        {"near the long edge, inside", triangle, Vector3::One(), 0, {0.9f, 0.9f}, true},
        {"in its bounding box but past the long edge",
         triangle,
         Vector3::One(),
         0,
         {1.5f, 1.5f},
         false},
        {"left of it", triangle, Vector3::One(), 0, {-0.3f, 0.5f}, false},
        {"stretched twice as wide", triangle, {2, 1, 1}, 0, {3, 0.3f}, true},
        {"not stretched", triangle, Vector3::One(), 0, {3, 0.3f}, false},
        {"turned a quarter left", triangle, Vector3::One(), 90, {-0.5f, 0.5f}, true},
        {"turned away", triangle, Vector3::One(), 90, {0.5f, 0.5f}, false},
        {"split outline, first blade", decagon, Vector3::One(), 0, {0.7f, 0.1f}, true},
        {"split outline, last blade", decagon, Vector3::One(), 0, {0.3f, -0.6f}, true},
        {"split outline, across the seam: one contact",
         decagon,
         Vector3::One(),
         0,
         {0.345f, -0.476f},
         true},
        {"split outline, outside", decagon, Vector3::One(), 0, {1.1f, 0}, false},
        {"concave outline is refused",
         {{0, 0}, {2, 0}, {0.3f, 0.3f}, {0, 2}},
         Vector3::One(),
         0,
         {0.1f, 0.1f},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        PhysicsSystem& p = w.AddSystem(std::make_unique<PhysicsSystem>(w));
        std::vector<std::string> heard;
        GameObject& obstacle = w.CreateObject("obstacle");
        // Away from the origin, so points wrongly taken as world positions would miss the probe.
        obstacle.GetTransform().localPosition = {10, 20, 0};
        obstacle.GetTransform().localScale = c.scale;
        obstacle.GetTransform().localEulerAngles.z = c.rotation;
        obstacle.AddComponent<PolygonCollider2D>().points = c.points;
        GameObject& probe = w.CreateObject("probe");
        probe.GetTransform().localPosition = {10 + c.probe.x, 20 + c.probe.y, 0};
        auto& box = probe.AddComponent<BoxCollider2D>();
        box.size = {0.1f, 0.1f};
        box.isTrigger = true;
        // The probe alone has a log, so a hit gives one line and not two. A second line would mean
        // that two shapes of one outline were reported separately.
        probe.AddComponent<ContactLog>(heard);
        LogCapture log;
        for (int i = 0; i < 3; ++i) w.RunFrame(1.0 / 60);
        EXPECT_EQ(heard.size(), c.hit ? 1u : 0u);
        if (std::string(c.what) == "concave outline is refused") {
            EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);  // once, not at every step
            // The refused outline leaves only the probe's body.
            EXPECT_EQ(p.BodyCount(), 1);
        }
    }
}

TEST_F(PhysicsTest, FallingObstacleMovedByItsTransformReachesThePenguin) {
    Box("penguin", {0, 0}, true, {1, 0.5f});
    GameObject& obstacle = Box("obstacle", {0.2f, 6}, false);
    obstacle.AddComponent<Faller>().speed = 3;
    float metAt = 0;
    obstacle.GetComponent<ContactLog>()->onTrigger = [&](GameObject&) {
        metAt = obstacle.GetTransform().Position().y;
    };
    // The gap closes after 5.25 units, which at speed 3 takes 1.75 s or about 105 frames; 180 is a
    // limit for the case where they never meet.
    for (int frame = 0; frame < 180 && lines.empty(); ++frame) world.RunFrame(1.0 / 60);
    ASSERT_EQ(lines.size(), 2u);
    // The boxes touch when the gap between centres is half of both heights (0.75); a step of
    // travel (0.06) and Box2D's skin of a few hundredths stand between.
    EXPECT_NEAR(metAt, 0.75f, 0.15f);
}

TEST_F(PhysicsTest, DynamicBodyFallsOntoAFollowerAndMovesItsTransform) {
    physics.SetGravity({0, -10});
    Box("ground", {0, 0}, false, {10, 1});
    GameObject& crate = Box("crate", {0, 3}, false);
    // The ground has no Rigidbody2D and stays where its transform is; the crate is the one body
    // that gravity moves.
    crate.AddComponent<Rigidbody2D>().bodyType = Rigidbody2D::BodyType::Dynamic;
    // The crate's centre falls from 3 to 1, about 0.63 s at this gravity, and the rest of the two
    // seconds lets it settle.
    Run(120);
    EXPECT_EQ(Take(), (Lines{"collision ground <- crateTag", "collision crate <- groundTag"}));
    EXPECT_NEAR(crate.GetTransform().Position().y, 1, 0.05f);  // resting on the ground's top
    EXPECT_NEAR(crate.GetComponent<Rigidbody2D>()->Velocity().y, 0, 0.05f);

    // The ground spans x from -5 to 5, so nothing is under the crate here and it must fall again.
    // Had the body kept its old place and written it back, x would be near 0.
    crate.GetTransform().SetPosition({20, 3, 0});  // the game may still place it
    crate.GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
    Run(3);
    EXPECT_GT(crate.GetTransform().Position().x, 20);
    EXPECT_LT(crate.GetTransform().Position().y, 3);
}

}  // namespace
