/*
 * Runs particle emitters inside a small World and checks how many particles live, how they move
 * and when an emitter ends. A test fills a Def, adds it to a fresh object as a component and steps
 * the world by a fixed dt, so time comes from the frame count alone and the expected numbers can
 * be worked out by hand.
 */
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

using namespace platform;

namespace {

// Lifetime and duration of 100 s outlast the tests that use this, so no particle dies and the live
// count equals the number emitted. A test that needs cycles shortens duration afterwards.
ParticleSystem::Def LongLived(float rate) {
    ParticleSystem::Def def;
    def.rateOverTime = rate;
    def.startLifetimeMin = def.startLifetimeMax = 100;
    def.duration = 100;
    def.maxParticles = 10000;
    return def;
}

void RunFrames(World& world, int frames, double dt) {
    for (int i = 0; i < frames; ++i) world.RunFrame(dt);
}

}  // namespace

TEST(ParticleSystem, EmitsRateTimesTimeAtAnyFrameRate) {
    struct Case {
        float rate;
        int frames;
        double dt;
        size_t expected;
    };
    // A frame rarely yields a whole particle: 7/s at 0.01 s is 0.07 a frame, so fractions must
    // carry over for 100 frames to give 7.
    const Case cases[] = {
        {10, 60, 1.0 / 60, 10},   {50, 30, 1.0 / 60, 25},   {7, 100, 0.01, 7},
        {1000, 3, 1.0 / 30, 100}, {0.5f, 240, 1.0 / 60, 2},
    };
    for (const Case& c : cases) {
        World world;
        auto& ps = world.CreateObject("fx").AddComponent<ParticleSystem>(LongLived(c.rate));
        RunFrames(world, c.frames, c.dt);
        EXPECT_EQ(ps.Particles().size(), c.expected) << c.rate << "/s for " << c.frames;
    }
}

TEST(ParticleSystem, BurstsFireOncePerCycleAndAOneShotStops) {
    auto def = LongLived(0);
    def.duration = 0.5f;
    def.looping = false;
    def.bursts = {{0, 5}, {0.25f, 3}};
    World world;
    auto& once = world.CreateObject("once").AddComponent<ParticleSystem>(def);
    def.looping = true;
    auto& looping = world.CreateObject("loop").AddComponent<ParticleSystem>(def);
    // Steps of 0.125 s are exact in binary, so the cycle edge at 0.5 s falls on a frame. One cycle
    // gives 5 + 3 = 8 particles, two give 16.
    RunFrames(world, 7, 0.125);  // 0.875 s: the second cycle is past its second burst
    EXPECT_EQ(once.Particles().size(), 8u);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_EQ(looping.Particles().size(), 16u);
    EXPECT_TRUE(looping.IsPlaying());
}

TEST(ParticleSystem, TheSameSeedReplaysAndAnotherDiffers) {
    auto simulate = [](uint32_t worldSeed) {
        World world(worldSeed);
        ParticleSystem::Def def;
        def.rateOverTime = 40;
        def.startLifetimeMin = 0.5f;
        def.startLifetimeMax = 1.5f;
        def.startSpeedMin = 1;
        def.startSpeedMax = 3;
        def.coneAngle = 60;
        def.radius = 0.5f;
        def.gravity = {0, -9.81f};
        auto& ps = world.CreateObject("fx").AddComponent<ParticleSystem>(def);
        RunFrames(world, 90, 1.0 / 60);
        // Returned by value, because the component's own particles go away with the local world.
        return ps.Particles();
    };
    const auto a = simulate(7);
    const auto b = simulate(7);
    const auto c = simulate(8);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].lifetime, b[i].lifetime) << i;
    }
    ASSERT_FALSE(c.empty());
    EXPECT_NE(a[0].position, c[0].position);
}

TEST(ParticleSystem, FliesInTheConeOfTheEmittersUpAndFallsWithGravity) {
    World world;
    GameObject& emitter = world.CreateObject("fx");
    emitter.GetTransform().localPosition = {2, 1, 0};
    emitter.GetTransform().localEulerAngles = {0, 0, 90};  // up now points left
    auto def = LongLived(30);
    def.coneAngle = 0;
    def.startSpeedMin = def.startSpeedMax = 4;
    def.gravity = {0, -10};
    auto& ps = emitter.AddComponent<ParticleSystem>(def);
    RunFrames(world, 30, 1.0 / 60);
    ASSERT_FALSE(ps.Particles().empty());
    for (const auto& p : ps.Particles()) {
        // The quarter turn takes up from (0, 1) to (-1, 0) and a zero cone angle allows no spread,
        // so speed 4 starts as (-4, 0). Gravity then changes y alone.
        EXPECT_NEAR(p.velocity.x, -4, 1e-3);
        EXPECT_NEAR(p.velocity.y, -10 * p.age, 1e-3);
        EXPECT_LT(p.position.x, 2 + 1e-4);  // world space: starts at the emitter
    }

    // In its own space a particle keeps its offset while the emitter moves.
    World other;
    GameObject& moving = other.CreateObject("fx");
    def.worldSpace = false;
    def.gravity = {};
    auto& local = moving.AddComponent<ParticleSystem>(def);
    // 0.2 s at 30/s emits about six particles, so front() has an element to return.
    RunFrames(other, 2, 0.1);
    const Vector2 before = local.Particles().front().position;
    moving.GetTransform().localPosition = {50, 50, 0};
    EXPECT_EQ(local.Particles().front().position, before);
}

TEST(ParticleSystem, ParticlesDieOfAgeAndThePoolStopsGrowing) {
    World world;
    ParticleSystem::Def def;
    def.rateOverTime = 200;
    def.startLifetimeMin = def.startLifetimeMax = 0.5f;
    // 200/s living 0.5 s would settle near 100 particles, so this cap is what limits the pool, and
    // the first 60 frames are enough to reach it.
    def.maxParticles = 64;
    auto& ps = world.CreateObject("fx").AddComponent<ParticleSystem>(def);
    RunFrames(world, 60, 1.0 / 60);  // warm: the pool is full
    const auto* storage = ps.Particles().data();
    for (int i = 0; i < 120; ++i) {
        world.RunFrame(1.0 / 60);
        ASSERT_LE(ps.Particles().size(), 64u);
        for (const auto& p : ps.Particles()) ASSERT_LT(p.age, p.lifetime);
    }
    EXPECT_EQ(ps.Particles().data(), storage);  // no reallocation once warm
    EXPECT_EQ(ps.Particles().capacity(), 64u);
}

TEST(ParticleSystem, StopLetsParticlesPlayOutClearEndsThemAndOneShotsDestroyThemselves) {
    World world;
    ParticleSystem::Def def;
    def.rateOverTime = 20;
    def.startLifetimeMin = def.startLifetimeMax = 0.5f;
    auto& ps = world.CreateObject("fx").AddComponent<ParticleSystem>(def);
    RunFrames(world, 30, 1.0 / 60);
    ps.Stop();
    const size_t alive = ps.Particles().size();
    ASSERT_GT(alive, 0u);
    world.RunFrame(1.0 / 60);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_LE(ps.Particles().size(), alive);
    // 40 frames are 0.67 s, longer than the 0.5 s a particle lives, so even the youngest is gone.
    RunFrames(world, 40, 1.0 / 60);
    EXPECT_TRUE(ps.Particles().empty());
    ps.Play();
    RunFrames(world, 10, 1.0 / 60);
    EXPECT_FALSE(ps.Particles().empty());
    ps.Clear();
    EXPECT_TRUE(ps.Particles().empty());

    def.looping = false;
    def.duration = 0.25f;
    def.destroyWhenDone = true;
    world.CreateObject("puff").AddComponent<ParticleSystem>(def);
    // Emission ends at 0.25 s and the last particles live until about 0.75 s, so the object must
    // remain at 0.5 s and be gone at 1 s. It is looked up by name, since a kept reference would
    // dangle.
    RunFrames(world, 30, 1.0 / 60);
    ASSERT_NE(world.FindObject("puff"), nullptr);  // its particles still fly
    RunFrames(world, 30, 1.0 / 60);
    EXPECT_EQ(world.FindObject("puff"), nullptr);
}
