// Easing curves and the tweens that move, scale, shake and fade objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"

using namespace engine;

namespace {

// The length of one headless step. Added to a wait, it carries a tween past its end even if the
// summed frame times fall just short of it.
constexpr float kFrame = World::kHeadlessFrame;

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndRoundTripsItsName) {
    for (int i = 0; i < kEaseTypeCount; ++i) {
        // The cast relies on the curve values running from 0 to kEaseTypeCount - 1 without gaps; a
        // value outside that run would never be tested.
        auto type = static_cast<EaseType>(i);
        std::string_view name = EaseName(type);
        SCOPED_TRACE(std::string(name));
        // An assertion, because the name lookup that follows means nothing for a curve without a
        // name.
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(EaseFromName(name), type);
        EXPECT_NEAR(Ease(type, 0), 0, 1e-5f);
        EXPECT_NEAR(Ease(type, 1), 1, 1e-5f);
        // Continuous near the ends: no jump right after the start or right before the end.
        EXPECT_NEAR(Ease(type, 1e-4f), 0, 0.02f);
        // The tolerance leaves room for curves that are steep at an end: easeOutCirc is already at
        // sqrt(1 - 0.9999^2), about 0.014, when t is 0.0001.
        EXPECT_NEAR(Ease(type, 1 - 1e-4f), 1, 0.02f);
        for (float t = 0; t <= 1; t += 0.05f) EXPECT_TRUE(std::isfinite(Ease(type, t)));
    }
    // The first name differs from the enumerator easeOutBack just in its capital letter. A failed
    // lookup gives an empty optional, not a default curve.
    EXPECT_FALSE(EaseFromName("EaseOutBack").has_value());
    EXPECT_FALSE(EaseFromName("").has_value());
}

struct EaseCase {
    EaseType type;
    float t;
    float expected;
};

TEST(Ease, TextbookValues) {
    // An out curve is its in curve mirrored, 1 - in(1 - t), so the bounce pair adds up to 1 at
    // 0.5: 0.765625 + 0.234375. easeInOutQuad has a row in each half because the halves use
    // different formulas: 2 * 0.25^2 = 0.125 and 1 - 2 * 0.25^2 = 0.875.
    const EaseCase cases[] = {
        {EaseType::linear, 0.3f, 0.3f},
        {EaseType::easeInQuad, 0.5f, 0.25f},
        {EaseType::easeOutQuad, 0.5f, 0.75f},
        {EaseType::easeInOutQuad, 0.25f, 0.125f},
        {EaseType::easeInOutQuad, 0.75f, 0.875f},
        {EaseType::easeInCubic, 0.5f, 0.125f},
        {EaseType::easeOutCubic, 0.5f, 0.875f},
        {EaseType::easeInOutCubic, 0.5f, 0.5f},
        {EaseType::easeInQuart, 0.5f, 0.0625f},
        {EaseType::easeOutQuint, 0.5f, 1 - 0.03125f},
        {EaseType::easeInSine, 0.5f, 1 - std::cos(kPi / 4)},
        {EaseType::easeOutSine, 0.5f, std::sin(kPi / 4)},
        {EaseType::easeInOutSine, 0.5f, 0.5f},
        {EaseType::easeInExpo, 0.5f, std::pow(2.0f, -5.0f)},
        {EaseType::easeOutExpo, 0.5f, 1 - std::pow(2.0f, -5.0f)},
        {EaseType::easeInCirc, 0.6f, 0.2f},
        {EaseType::easeOutCirc, 0.4f, 0.8f},
        {EaseType::easeOutBounce, 0.5f, 0.765625f},
        {EaseType::easeInBounce, 0.5f, 0.234375f},
        {EaseType::easeInOutBounce, 0.5f, 0.5f},
        {EaseType::easeInOutBack, 0.5f, 0.5f},
        {EaseType::easeInOutElastic, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Ease(c.type, c.t), c.expected, 1e-4f) << EaseName(c.type) << " at " << c.t;
    // Back and elastic curves overshoot; the plain ones never leave 0..1.
    EXPECT_LT(Ease(EaseType::easeInBack, 0.2f), 0);
    EXPECT_GT(Ease(EaseType::easeOutBack, 0.8f), 1);
    EXPECT_GT(Ease(EaseType::easeOutElastic, 0.1f), 1);
    EXPECT_GT(Ease(EaseType::spring, 0.5f), 1);
    // Without the clamp the square of 2 would give 4.
    EXPECT_FLOAT_EQ(Ease(EaseType::easeInQuad, 2), 1);  // clamped input
}

// Logs every "Done" call with its arguments, so the size of the log is the number of completions
// and each entry holds the parameters that came with one.
class Receiver : public Component {
  public:
    std::vector<std::vector<std::string>> calls;
    Receiver() {
        // The handler captures this, so it is good only while this very component lives at its
        // address.
        Bind("Done", [this](const Args& a) { calls.push_back(a); });
    }
};

class TweenTest : public ::testing::Test {
  protected:
    // Declared before obj, whose initializer already needs it.
    World world;
    GameObject& obj = world.CreateObject("arrow");
};

TEST_F(TweenTest, MoveToReachesTargetOnTimeAfterDelayAndCompletesOnce) {
    auto& rx = obj.AddComponent<Receiver>();
    // Starting at 1 tells an absolute target from a relative one: a move by 5 would end at 6.
    obj.transform().localPosition = {1, 1, 0};
    Tween::MoveTo(obj, {.position = Vec3{5, 1, 0},
                        .time = 0.5f,
                        .delay = 0.25f,
                        .easetype = EaseType::linear,
                        .oncomplete = "Done",
                        .oncompleteparams = {"a"}});
    // A tween still in its delay counts as running.
    EXPECT_EQ(Tween::Count(obj), 1);
    world.StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(obj.transform().position().x, 1);  // still waiting
    world.StepSeconds(0.25f);
    // The move covers 4 units in 0.5 s, or 8 units a second, so 0.15 allows for the halfway point
    // being missed by about 0.019 s.
    EXPECT_NEAR(obj.transform().position().x, 3, 0.15f);  // halfway, linear
    EXPECT_TRUE(rx.calls.empty());
    world.StepSeconds(0.25f + kFrame);
    // Compared exactly: the last update has to land on the target itself, not on a sum of small
    // steps near it.
    EXPECT_EQ(obj.transform().position(), (Vec3{5, 1, 0}));
    ASSERT_EQ(rx.calls.size(), 1u);
    EXPECT_EQ(rx.calls[0], std::vector<std::string>{"a"});
    // Further stepping shows that a finished tween neither calls its handler again nor stays in
    // the count.
    world.StepSeconds(1);
    EXPECT_EQ(rx.calls.size(), 1u);
    EXPECT_EQ(Tween::Count(obj), 0);
}

TEST_F(TweenTest, LocalMoveUnderAMovedParentAndCompletionTarget) {
    GameObject& root = world.CreateObject("root");
    root.transform().localPosition = {10, 0, 0};
    obj.transform().SetParent(&root, false);
    GameObject& other = world.CreateObject("other");
    auto& rx = other.AddComponent<Receiver>();
    // obj has no Receiver, so the call must reach the other object. With islocal the target is
    // read in the parent's space: local (0, 2, 0) under a parent at x = 10 is (10, 2, 0) in the
    // world. Read as a world position, it would leave the local x at -10.
    Tween::MoveTo(obj, {.position = Vec3{0, 2, 0},
                        .time = 0.2f,
                        .islocal = true,
                        .oncomplete = "Done",
                        .oncompletetarget = &other});
    world.StepSeconds(0.5f);
    EXPECT_EQ(obj.transform().localPosition, (Vec3{0, 2, 0}));
    EXPECT_EQ(obj.transform().position(), (Vec3{10, 2, 0}));
    EXPECT_EQ(rx.calls.size(), 1u);
}

TEST_F(TweenTest, PingPongGoesBackAndForthForever) {
    auto& rx = obj.AddComponent<Receiver>();
    Tween::MoveBy(obj, {.amount = Vec3{0, 1, 0},
                        .time = 1,
                        .easetype = EaseType::linear,
                        .islocal = true,
                        .looptype = LoopType::pingPong,
                        .oncomplete = "Done"});
    world.StepSeconds(1);
    EXPECT_NEAR(obj.transform().localPosition.y, 1, 0.03f);
    world.StepSeconds(0.5f);
    EXPECT_NEAR(obj.transform().localPosition.y, 0.5f, 0.03f);
    world.StepSeconds(0.5f);
    EXPECT_NEAR(obj.transform().localPosition.y, 0, 0.03f);
    // A full round trip takes 2 s. This brings the total to 12.5 s, which is six round trips and
    // half a second, so y is at 0.5 on its way up.
    world.StepSeconds(10.5f);
    EXPECT_NEAR(obj.transform().localPosition.y, 0.5f, 0.03f);
    // An endless tween never completes, however many passes it makes, and stays in the count until
    // stopped.
    EXPECT_TRUE(rx.calls.empty());
    EXPECT_EQ(Tween::Count(obj), 1);
    Tween::Stop(obj);
    world.Step();
    EXPECT_EQ(Tween::Count(obj), 0);
}

TEST_F(TweenTest, LoopRestartsFromTheStart) {
    Tween::ScaleTo(obj, {.scale = Vec3{3, 3, 3},
                         .time = 1,
                         .easetype = EaseType::linear,
                         .looptype = LoopType::loop});
    // Half a second into the second pass the scale is 1 + 2 * 0.5 = 2; a tween without a loop
    // would have stayed at 3.
    world.StepSeconds(1.5f);
    EXPECT_NEAR(obj.transform().localScale.x, 2, 0.05f);
}

TEST_F(TweenTest, ShakeStaysWithinAmountAndEndsAtStart) {
    obj.transform().localPosition = {2, 3, 0};
    Tween::ShakePosition(obj, {.amount = Vec3{0.3f, 0.3f, 0.3f}, .time = 0.2f});
    // Guards the bounds below, which an object that never moved would meet too.
    bool moved = false;
    for (int i = 0; i < 11; ++i) {
        world.Step();
        Vec3 p = obj.transform().position();
        EXPECT_LE(std::abs(p.x - 2), 0.3f + 1e-5f);
        EXPECT_LE(std::abs(p.y - 3), 0.3f + 1e-5f);
        EXPECT_LE(std::abs(p.z), 0.3f + 1e-5f);
        moved = moved || p != Vec3{2, 3, 0};
    }
    EXPECT_TRUE(moved);
    // The steps run past the 0.2 s, after which the start position must be back exactly, with no
    // leftover offset.
    world.StepFrames(3);
    EXPECT_EQ(obj.transform().position(), (Vec3{2, 3, 0}));
    EXPECT_EQ(Tween::Count(obj), 0);
}

TEST_F(TweenTest, ShakeIsTheSameForTheSameSeed) {
    auto run = [](uint64_t seed) {
        // Each run has a world of its own, so the seed is the only thing that can differ between
        // them.
        World w(seed);
        GameObject& o = w.CreateObject("o");
        Tween::ShakePosition(o, {.amount = Vec3{1, 1, 0}, .time = 1});
        // Stops well inside the one second shake. After its end both seeds would be back at the
        // start and could not be told apart.
        w.StepFrames(5);
        return o.transform().position();
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST_F(TweenTest, FadeToActsOnSpriteOrText) {
    auto& sprite = obj.AddComponent<SpriteRenderer>();
    GameObject& label = world.CreateObject("label");
    auto& text = label.AddComponent<Text>();
    Tween::FadeTo(obj, {.alpha = 0.0f, .time = 1, .easetype = EaseType::linear});
    Tween::FadeTo(label, {.alpha = 0.2f, .time = 0.5f, .easetype = EaseType::linear});
    world.StepSeconds(0.5f);
    EXPECT_NEAR(sprite.color.a, 0.5f, 0.03f);
    // At 1.1 s both fades are over, and each alpha must hold its exact end value.
    world.StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(sprite.color.a, 0);
    EXPECT_FLOAT_EQ(text.color.a, 0.2f);
}

TEST_F(TweenTest, NewTweenOfAKindReplacesTheRunningOne) {
    Tween::MoveTo(obj, {.position = Vec3{10, 0, 0}, .time = 1});
    // Lets the first move get under way, so that a running tween is replaced and not one that has
    // yet to start.
    world.StepSeconds(0.2f);
    Tween::MoveTo(obj, {.position = Vec3{-1, 0, 0}, .time = 0.2f});
    Tween::ScaleTo(obj, {.scale = Vec3{2, 2, 2}, .time = 0.2f});
    // One move and one scale: tweens of different kinds run side by side, while a surviving first
    // move would make three.
    EXPECT_EQ(Tween::Count(obj), 2);
    // Long enough for the first move to have reached x = 10 had it gone on.
    world.StepSeconds(2);
    EXPECT_EQ(obj.transform().position(), (Vec3{-1, 0, 0}));
    EXPECT_EQ(obj.transform().localScale, (Vec3{2, 2, 2}));
}

TEST_F(TweenTest, ValueToIgnoringTimeScaleRunsWhilePaused) {
    std::vector<float> seen;
    world.clock().timeScale = 0;
    Tween::ValueTo(obj, 0, 100,
                   {.time = 0.5f, .easetype = EaseType::linear, .ignoretimescale = true},
                   [&](float v) { seen.push_back(v); });
    Tween::MoveTo(obj, {.position = Vec3{4, 0, 0}, .time = 0.1f});
    // Clock time stands still, so only the tween that ignores the scale can get through its 0.5 s;
    // the move stays pending and is the one still counted.
    world.StepSeconds(1);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(obj.transform().position().x, 0);  // scaled tween stands still
    EXPECT_EQ(Tween::Count(obj), 1);
}

TEST_F(TweenTest, ZeroTimeJumpsToTheEndAndCompletionMayStartAnother) {
    auto& rx = obj.AddComponent<Receiver>();
    int chained = 0;
    // Adds a second operation to the component that already has "Done". The handler starts a move
    // while the finished one is still being dealt with, so clearing away the old tween must not
    // take the new one of the same kind with it.
    obj.GetComponent<Receiver>()->Bind("Again", [&] {
        ++chained;
        Tween::MoveTo(obj, {.position = Vec3{0, 9, 0}, .time = 0.1f, .oncomplete = "Done"});
    });
    Tween::MoveTo(obj, {.position = Vec3{3, 0, 0}, .time = 0, .oncomplete = "Again"});
    world.Step();  // the first update ends it and its handler starts the next
    // The chained move has not shifted the object yet: it was started during this step, after the
    // jump.
    EXPECT_EQ(obj.transform().position(), (Vec3{3, 0, 0}));
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(Tween::Count(obj), 1);
    world.StepSeconds(0.5f);
    EXPECT_EQ(obj.transform().position(), (Vec3{0, 9, 0}));
    EXPECT_EQ(rx.calls.size(), 1u);
}

}  // namespace
