// The particle emitter: bursts, rate, motion, life and control.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

// Drives emitters and compares their counts, ages and motion with values worked out by hand or by
// a simple model. Stepping the world runs an emitter's own clock, with its bursts, rate and end,
// while calling Emit and Simulate directly gives exact control over which particles exist and how
// far they age. The tests that use the fixture's emitter stop and clear it before changing its
// settings, so that nothing emitted earlier is counted.
class ParticlesTest : public ::testing::Test {
  protected:
    World world;
    GameObject& obj = world.CreateObject("Flower");
    ParticleSystem& ps = obj.AddComponent<ParticleSystem>();
};

TEST_F(ParticlesTest, BurstLivesItsLifetimeAndNonLoopingEmitterEnds) {
    ParticleSystem& p = world.CreateObject("burst").AddComponent<ParticleSystem>();
    // Turned off before the first step, so that the burst can only come from the Play() below.
    p.playOnAwake = false;
    p.burstCount = 12;
    p.duration = 0.5f;
    p.startLifetimeMin = p.startLifetimeMax = 1;
    world.Step();
    EXPECT_EQ(p.particleCount(), 0);
    p.Play();
    EXPECT_EQ(p.particleCount(), 12);
    EXPECT_TRUE(p.isPlaying());
    // 0.6 s is past the duration of 0.5 s but short of the lifetime of 1 s, so emission has ended
    // while all 12 live on. The next 0.5 s takes their age to 1.1 s.
    world.StepSeconds(0.6f);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 12);
    EXPECT_TRUE(p.IsAlive());
    world.StepSeconds(0.5f);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(ParticlesTest, RateEmitsSteadilyAndLoopingBurstsRepeat) {
    ps.Stop(false, true);
    ps.rateOverTime = 30;
    ps.duration = 1;
    ps.startLifetimeMin = ps.startLifetimeMax = 5;
    ps.Play();
    world.StepSeconds(1);
    // One particle of leeway, since the rate is shared out over frames and rounding can move one
    // across the end of the second.
    EXPECT_NEAR(ps.particleCount(), 30, 1);

    ParticleSystem& loop = world.CreateObject("loop").AddComponent<ParticleSystem>();
    loop.loop = true;
    loop.duration = 0.5f;
    loop.burstCount = 4;
    loop.startLifetimeMin = loop.startLifetimeMax = 10;
    loop.maxParticles = 10;
    loop.Play();
    // Bursts fall at 0, 0.5 and 1 s; the extra 0.05 s makes sure that the third has come.
    world.StepSeconds(1.05f);
    EXPECT_EQ(loop.particleCount(), 10);  // 4 + 4 + 4, capped
    EXPECT_TRUE(loop.isPlaying());
}

TEST_F(ParticlesTest, MotionFollowsDirectionSpeedAndGravity) {
    obj.transform().localPosition = {2, 1, 0};
    ps.Stop(false, true);
    ps.direction = 90;
    ps.spread = 0;
    ps.startSpeedMin = 2;
    ps.startSpeedMax = 4;
    ps.Emit(20);
    for (const Particle& p : ps.particles()) {
        // Direction is in degrees from +x, so 90 points straight up and x is zero but for
        // rounding.
        EXPECT_NEAR(p.velocity.x, 0, 1e-5f);
        EXPECT_GE(p.velocity.y, 2);
        EXPECT_LE(p.velocity.y, 4);
        EXPECT_EQ(p.position, (Vec3{2, 1, 0}));
    }
    ps.Clear();
    ps.startSpeedMin = ps.startSpeedMax = 0;
    ps.gravity = {0, -10};
    ps.startLifetimeMin = ps.startLifetimeMax = 5;
    ps.Emit(1);
    for (int i = 0; i < 60; ++i) ps.Simulate(1.0f / 60);
    ASSERT_EQ(ps.particleCount(), 1);
    // The leeway also admits motion summed frame by frame, which falls 10 * (60 * 61 / 2) / 3600 =
    // 5.08 instead of 5.
    EXPECT_NEAR(ps.particles()[0].position.y, 1 - 5, 0.1f);  // 1/2 g t^2
    EXPECT_NEAR(ps.particles()[0].velocity.y, -10, 1e-3f);
}

// Each particle's age is the frame times since its emission summed one by one, and it dies in
// the step that takes that sum to its lifetime, whichever frame it was emitted in and however
// long the frames are; the living keep their order. A model that ages every particle on its
// own is the reference.
TEST_F(ParticlesTest, ParticlesDieInTheStepTheirSummedAgeReachesTheirLifetime) {
    ps.Stop(false, true);
    ps.startLifetimeMin = 0.05f;
    ps.startLifetimeMax = 0.4f;
    struct Model {
        float lifetime, age;
    };
    std::vector<Model> model;
    const float steps[] = {1.0f / 60, 0.021f, 1.0f / 30, 0.0007f, 1.0f / 60, 0.05f};
    for (int frame = 0; frame < 60; ++frame) {
        // Frame 7 emits 9, frame 8 emits 8 % 3 = 2 and frame 9 none.
        const int emit = frame % 7 == 0 ? 9 : frame % 3;  // bursts, singles and none
        ps.Emit(emit);
        // New particles sit at the end, so the last `emit` indexes are theirs. They are read
        // before Simulate, which could already remove one: the longest step, 0.05, equals the
        // shortest lifetime.
        for (int k = ps.particleCount() - emit; k < ps.particleCount(); ++k)
            model.push_back({ps.particle(k).lifetime, 0});
        const float dt = steps[frame % 6];
        ps.Simulate(dt);
        // The predicate runs once for each entry and the rest keep their order, so index i means
        // the same particle on both sides.
        std::erase_if(model, [dt](Model& m) { return (m.age += dt) >= m.lifetime; });
        ASSERT_EQ(ps.particleCount(), static_cast<int>(model.size())) << "frame " << frame;
        for (size_t i = 0; i < model.size(); ++i) {
            const Particle p = ps.particle(static_cast<int>(i));
            ASSERT_EQ(p.lifetime, model[i].lifetime) << "frame " << frame << ", particle " << i;
            // Compared exactly: an age taken as the difference of two clock readings could round
            // differently from this sum.
            ASSERT_EQ(p.age, model[i].age) << "frame " << frame << ", particle " << i;
        }
    }
    EXPECT_GT(model.size(), 5u);
}

// The dead are taken out when the particles are read (or once they outnumber the living):
// a system read only now and then counts and reads the same as one read every frame.
TEST(Particles, ReadingNowAndThenFindsTheSameParticles) {
    struct Run {
        // The same seed and the same calls give both runs the same random particles.
        World world{7};
        ParticleSystem& ps = world.CreateObject("fx").AddComponent<ParticleSystem>();
        Run() {
            ps.playOnAwake = false;
            ps.startLifetimeMin = 0.02f;
            ps.startLifetimeMax = 0.5f;
            ps.startSpeedMin = 1;
            ps.startSpeedMax = 2;
        }
    };
    Run every, seldom;
    for (int frame = 0; frame < 150; ++frame) {
        const int emit = frame % 11 == 0 ? 12 : frame % 2;
        for (Run* r : {&every, &seldom}) {
            r->ps.Emit(emit);
            r->ps.Simulate(frame % 4 == 0 ? 0.02f : 1.0f / 60);
        }
        // `every` is read in each frame, `seldom` only asked for its count and IsAlive until
        // frames 24, 49 and so on.
        const std::vector<Particle> all = every.ps.particles();
        ASSERT_EQ(seldom.ps.particleCount(), every.ps.particleCount()) << "frame " << frame;
        ASSERT_EQ(seldom.ps.IsAlive(), every.ps.IsAlive());
        if (frame % 25 != 24) continue;
        const std::vector<Particle> some = seldom.ps.particles();
        ASSERT_EQ(some.size(), all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            ASSERT_EQ(some[i].lifetime, all[i].lifetime) << "frame " << frame << ", particle " << i;
            ASSERT_EQ(some[i].age, all[i].age);
            ASSERT_EQ(some[i].position, all[i].position);
        }
    }
    // 40 frames of 1/60 s make 0.67 s, more than the longest lifetime of 0.5 s.
    for (int frame = 0; frame < 40; ++frame)
        for (Run* r : {&every, &seldom}) r->ps.Simulate(1.0f / 60);
    EXPECT_EQ(every.ps.particleCount(), 0);
    EXPECT_EQ(seldom.ps.particleCount(), 0);
    EXPECT_FALSE(seldom.ps.IsAlive());
}

TEST_F(ParticlesTest, MotionIsWorkedOutFromTheAge) {
    obj.transform().localPosition = {2, 1, 0.5f};
    ps.Stop(false, true);
    ps.direction = 0;
    ps.spread = 0;
    ps.startSpeedMin = ps.startSpeedMax = 3;
    ps.startRotationMin = ps.startRotationMax = 10;
    ps.angularVelocityMin = ps.angularVelocityMax = 90;
    ps.gravity = {1, -10};
    ps.startLifetimeMin = ps.startLifetimeMax = 5;
    ps.Emit(1);
    ps.Simulate(0.5f);
    ps.Emit(1);  // a younger one, in a group of its own
    ps.Simulate(0.5f);
    const Particle old = ps.particle(0), young = ps.particle(1);
    EXPECT_FLOAT_EQ(old.age, 1);
    // Start, speed and half the pull of gravity: 2 + 3 * 1 + 0.5 * 1 * 1 = 5.5. The younger one,
    // at age 0.5, is at 2 + 1.5 + 0.125 = 3.625.
    EXPECT_NEAR(old.position.x, 2 + 3 + 0.5f, 1e-5f);
    EXPECT_NEAR(old.position.y, 1 - 5, 1e-5f);
    EXPECT_FLOAT_EQ(old.position.z, 0.5f);
    EXPECT_NEAR(old.velocity.x, 3 + 1, 1e-5f);
    EXPECT_NEAR(old.velocity.y, -10, 1e-5f);
    // 10 at the start and 90 more each second.
    EXPECT_NEAR(old.rotation, 100, 1e-4f);
    EXPECT_FLOAT_EQ(young.age, 0.5f);
    EXPECT_NEAR(young.position.x, 2 + 1.5f + 0.125f, 1e-5f);
    EXPECT_NEAR(young.position.y, 1 - 1.25f, 1e-5f);
    EXPECT_NEAR(young.rotation, 55, 1e-4f);
}

TEST_F(ParticlesTest, SizeAndColourChangeOverLife) {
    ps.Stop(false, true);
    ps.startLifetimeMin = ps.startLifetimeMax = 2;
    ps.startSizeMin = ps.startSizeMax = 1;
    ps.endSizeFactor = 0;
    ps.startColor = {1, 1, 1, 1};
    ps.endColor = {1, 0, 0, 0};
    ps.Emit(1);
    ps.Simulate(1);
    const Particle p = ps.particle(0);
    // Age 1 of 2 is half the life, so each value is midway between its start and its end.
    EXPECT_FLOAT_EQ(p.size, 0.5f);
    EXPECT_FLOAT_EQ(p.color.g, 0.5f);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);
}

TEST_F(ParticlesTest, PlayAndStopReachChildrenAndStopCanClear) {
    ps.Stop(false, true);
    ps.loop = true;
    ps.rateOverTime = 60;
    GameObject& child = world.CreateObject("spark", &obj);
    auto& sub = child.AddComponent<ParticleSystem>();
    sub.playOnAwake = false;
    sub.loop = true;
    sub.rateOverTime = 60;
    ps.Play();
    // The child does not play on awake, so the parent's Play() must have started it.
    EXPECT_TRUE(sub.isPlaying());
    world.StepSeconds(0.5f);
    int n = sub.particleCount();
    EXPECT_GT(n, 0);
    ps.Stop();
    EXPECT_FALSE(sub.isPlaying());
    world.StepSeconds(0.1f);
    // Stopping without clearing lets the living age out, so the count can fall but not rise.
    EXPECT_LE(sub.particleCount(), n);  // no new ones
    ps.Stop(true, true);
    EXPECT_EQ(ps.particleCount() + sub.particleCount(), 0);
}

TEST(Particles, SameSeedSameParticles) {
    auto run = [](uint64_t seed) {
        World w(seed);
        auto& p = w.CreateObject("fx").AddComponent<ParticleSystem>();
        p.burstCount = 5;
        p.startSpeedMin = 1;
        p.startSpeedMax = 3;
        p.Play();
        w.StepFrames(10);
        // back() needs a living particle, here one of the burst of 5 after ten frames.
        return p.particles().back().position;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

}  // namespace
