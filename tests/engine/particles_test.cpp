// The particle emitter: bursts, rate, motion, life and control.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

class ParticlesTest : public ::testing::Test {
  protected:
    World world;
    GameObject& obj = world.CreateObject("Flower");
    ParticleSystem& ps = obj.AddComponent<ParticleSystem>();
};

TEST_F(ParticlesTest, BurstLivesItsLifetimeAndNonLoopingEmitterEnds) {
    ParticleSystem& p = world.CreateObject("burst").AddComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.burstCount = 12;
    p.duration = 0.5f;
    p.startLifetimeMin = p.startLifetimeMax = 1;
    world.Step();
    EXPECT_EQ(p.particleCount(), 0);
    p.Play();
    EXPECT_EQ(p.particleCount(), 12);
    EXPECT_TRUE(p.isPlaying());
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
    EXPECT_NEAR(ps.particleCount(), 30, 1);

    ParticleSystem& loop = world.CreateObject("loop").AddComponent<ParticleSystem>();
    loop.loop = true;
    loop.duration = 0.5f;
    loop.burstCount = 4;
    loop.startLifetimeMin = loop.startLifetimeMax = 10;
    loop.maxParticles = 10;
    loop.Play();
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
    EXPECT_NEAR(ps.particles()[0].position.y, 1 - 5, 0.1f);  // 1/2 g t^2
    EXPECT_NEAR(ps.particles()[0].velocity.y, -10, 1e-3f);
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
    EXPECT_TRUE(sub.isPlaying());
    world.StepSeconds(0.5f);
    int n = sub.particleCount();
    EXPECT_GT(n, 0);
    ps.Stop();
    EXPECT_FALSE(sub.isPlaying());
    world.StepSeconds(0.1f);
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
        return p.particles().back().position;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

}  // namespace
