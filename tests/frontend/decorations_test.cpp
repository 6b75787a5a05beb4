// The screens' decorations: the 32 eases by their numbers, the entrance presets, the
// typewriter, the map's parallax, and reduced motion, which stills them all while the
// game plays exactly as before.
#include <gtest/gtest.h>

#include <cmath>

#include "content/game_content.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "frontend/decorations.h"
#include "level/class_wide_state.h"
#include "level/level_manager.h"
#include "session/chain_search.h"
#include "session/session.h"

namespace bloom {
namespace {

using engine::Vec3;

// The table lists the eases in the order of their numbers, and the loop checks that each row's
// index equals its enum value. Moving a row or an enumerator therefore fails the test even if the
// curves are right.
TEST(Tweentype, EveryEaseByItsNumberEndsAtItsEndsAndPassesItsTextbookValue) {
    struct Case {
        Tweentype type;
        const char* name;
        // Most in-out curves are sampled at a quarter, because halfway they all pass through 0.5
        // and could not be told apart. easeInOutQuad at 0.25, for instance, gives 2 × 0.25² =
        // 0.125.
        float t;
        float expected;
    };
    // Values of the usual formulas (spring: sin(tπ(0.2 + 2.5t³))(1 − t)^2.2 + t, times
    // 1 + 1.2(1 − t); back: 1.70158; elastic: periods 2π/3 and 2π/4.5).
    const Case cases[] = {
        {Tweentype::easeInQuad, "easeInQuad", 0.5f, 0.25f},
        {Tweentype::easeOutQuad, "easeOutQuad", 0.5f, 0.75f},
        {Tweentype::easeInOutQuad, "easeInOutQuad", 0.25f, 0.125f},
        {Tweentype::easeInCubic, "easeInCubic", 0.5f, 0.125f},
        {Tweentype::easeOutCubic, "easeOutCubic", 0.5f, 0.875f},
        {Tweentype::easeInOutCubic, "easeInOutCubic", 0.25f, 0.0625f},
        {Tweentype::easeInQuart, "easeInQuart", 0.5f, 0.0625f},
        {Tweentype::easeOutQuart, "easeOutQuart", 0.5f, 0.9375f},
        {Tweentype::easeInOutQuart, "easeInOutQuart", 0.25f, 0.03125f},
        {Tweentype::easeInQuint, "easeInQuint", 0.5f, 0.03125f},
        {Tweentype::easeOutQuint, "easeOutQuint", 0.5f, 0.96875f},
        {Tweentype::easeInOutQuint, "easeInOutQuint", 0.25f, 0.015625f},
        {Tweentype::easeInSine, "easeInSine", 0.5f, 0.2928932f},
        {Tweentype::easeOutSine, "easeOutSine", 0.5f, 0.7071068f},
        {Tweentype::easeInOutSine, "easeInOutSine", 0.25f, 0.1464466f},
        {Tweentype::easeInExpo, "easeInExpo", 0.5f, 0.03125f},
        {Tweentype::easeOutExpo, "easeOutExpo", 0.5f, 0.96875f},
        {Tweentype::easeInOutExpo, "easeInOutExpo", 0.25f, 0.015625f},
        {Tweentype::easeInCirc, "easeInCirc", 0.5f, 0.1339746f},
        {Tweentype::easeOutCirc, "easeOutCirc", 0.5f, 0.8660254f},
        {Tweentype::easeInOutCirc, "easeInOutCirc", 0.25f, 0.0669873f},
        {Tweentype::linear, "linear", 0.3f, 0.3f},
        {Tweentype::spring, "spring", 0.5f, 1.0510158f},
        {Tweentype::easeInBounce, "easeInBounce", 0.5f, 0.234375f},
        {Tweentype::easeOutBounce, "easeOutBounce", 0.5f, 0.765625f},
        {Tweentype::easeInOutBounce, "easeInOutBounce", 0.25f, 0.1171875f},
        {Tweentype::easeInBack, "easeInBack", 0.5f, -0.0876975f},
        {Tweentype::easeOutBack, "easeOutBack", 0.5f, 1.0876975f},
        {Tweentype::easeInOutBack, "easeInOutBack", 0.25f, -0.0996818f},
        {Tweentype::easeInElastic, "easeInElastic", 0.5f, -0.015625f},
        {Tweentype::easeOutElastic, "easeOutElastic", 0.5f, 1.015625f},
        {Tweentype::easeInOutElastic, "easeInOutElastic", 0.25f, 0.0119694f},
    };
    // Ties the table to the number of eases, so adding one without a row stops the build and the
    // loop can't run past the end.
    static_assert(std::size(cases) == kTweentypeCount);
    for (int i = 0; i < kTweentypeCount; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(static_cast<int>(c.type), i) << c.name;
        EXPECT_EQ(TweentypeName(c.type), c.name);
        // Maps the content's own numbering to the engine's ease. Comparing the names on both sides
        // catches two eases swapped in that mapping.
        const engine::EaseType ease = EaseOf(c.type);
        EXPECT_EQ(engine::EaseName(ease), c.name);
        EXPECT_FLOAT_EQ(engine::Ease(ease, 0), 0) << c.name;
        EXPECT_FLOAT_EQ(engine::Ease(ease, 1), 1) << c.name;
        // The tolerance allows for the rounded decimals in the table and for float arithmetic.
        EXPECT_NEAR(engine::Ease(ease, c.t), c.expected, 2e-5f) << c.name << " at " << c.t;
    }
}

// An interface element with an entrance preset, and what it hears.
class Entrance : public ::testing::Test {
  protected:
    // Builds the element switched off, so the preset can be set before the entrance begins; the
    // test starts it with SetActive(true). The extra component stands in for a listener: its bound
    // operation counts the completion messages the element gets.
    engine::GameObject& Element(Tweenbuttons preset) {
        engine::GameObject& obj = world.CreateObject("Element");
        obj.SetActive(false);
        obj.transform().localPosition = kStart;
        obj.AddComponent<engine::Image>();
        obj.AddComponent<tweens>().buttonTween = preset;
        receiver = &obj.AddComponent<engine::Component>();
        receiver->Bind("tweenComplete", [this] { ++completed; });
        return obj;
    }
    // Both coordinates differ from zero, so landing at home, in the middle at (0, 0, 0) or at (5,
    // 0, 0) can be told apart.
    static constexpr Vec3 kStart{5, 7, 0};
    engine::World world;
    // Belongs to the element built last and goes with it. Element sets it anew on each call.
    engine::Component* receiver = nullptr;
    // Shared by all the elements of one test, so the loops set it back to zero before building the
    // next one.
    int completed = 0;
};

TEST_F(Entrance, EachPresetStartsAwayWaitsItsDelayAndLandsWhereItBelongs) {
    struct Case {
        Tweenbuttons preset;
        // The offset from the resting place where the element must stand as soon as it is switched
        // on, then the seconds it waits there and the seconds it takes to come home.
        float dx, dy, delay, time;
    };
    const Case cases[] = {
        {Tweenbuttons::slideToLeftSide, -20, 0, 0, 0.5f},
        {Tweenbuttons::slideToRightSide, 20, 0, 0, 0.5f},
        {Tweenbuttons::bringToTop, 0, 40, 0, 0.7f},
        {Tweenbuttons::bringToTop_01, 0, 40, 0, 0.7f},
        {Tweenbuttons::bringToDown, 0, -40, 0, 0.7f},
        {Tweenbuttons::bringToTop_02, 0, 40, 0.1f, 0.7f},
        {Tweenbuttons::bringToTop_05, 0, 40, 0.4f, 0.7f},
        {Tweenbuttons::slideToRightSide_01, 40, 0, 1.2f, 0.5f},
    };
    for (const Case& c : cases) {
        completed = 0;
        engine::GameObject& obj = Element(c.preset);
        obj.SetActive(true);
        const Vec3 away{kStart.x + c.dx, kStart.y + c.dy, 0};
        // Checked before any step: activation itself must move the element away, or it would show
        // at its final place for a frame.
        EXPECT_EQ(obj.transform().localPosition, away);
        if (c.delay > 0) {
            // Stops 0.05 s before the delay ends. For bringToTop_02 that is 0.05 s into a delay of
            // 0.1 s, and the element must not have moved yet.
            world.StepSeconds(c.delay - 0.05f);
            EXPECT_EQ(obj.transform().localPosition, away) << "still waiting its delay";
        }
        // Steps through the full delay once more plus the travel time, so it surely ends after the
        // landing. The position is then compared exactly: the last frame must set the resting
        // place itself, not a value close to it.
        world.StepSeconds(c.delay + c.time + 0.1f);
        EXPECT_EQ(obj.transform().localPosition, kStart);
        EXPECT_EQ(completed, 1);
        // Removes the finished element before the next one is built, so it can't add to the count.
        // The step is needed because destroying waits for the end of a frame.
        world.Destroy(&obj);
        world.Step();
    }
}

TEST_F(Entrance, TheScrollerGoesToTheMiddleAndTheIconGrowsFromNothing) {
    engine::GameObject& scroller = Element(Tweenbuttons::inGameEndScroller);
    scroller.SetActive(true);
    world.StepSeconds(0.6f);
    // This preset ignores the place the element was given and lands at the origin, not at kStart.
    EXPECT_EQ(scroller.transform().localPosition, (Vec3{0, 0, 0}));
    EXPECT_EQ(completed, 1);

    engine::GameObject& icon = Element(Tweenbuttons::IconScaleLoop);
    // Chosen so that the halfway value is known: after 0.5 s of one second the scale is about 0.5.
    // The tolerance of 0.05 equals three frames of a sixtieth of a second.
    icon.GetComponent<tweens>()->selectTweentyep = Tweentype::linear;
    icon.SetActive(true);
    EXPECT_EQ(icon.transform().localScale, (Vec3{0, 0, 0}));
    world.StepSeconds(0.5f);
    EXPECT_NEAR(icon.transform().localScale.x, 0.5f, 0.05f) << "linear over the default second";
    // Brings the total to 1.1 s, just past the full second, where the scale must be exactly 1.
    world.StepSeconds(0.6f);
    EXPECT_EQ(icon.transform().localScale, (Vec3{1, 1, 1}));

    engine::GameObject& fade = Element(Tweenbuttons::alphaUpside);
    fade.SetActive(true);
    EXPECT_FLOAT_EQ(fade.GetComponent<engine::Image>()->color.a, 0);
    world.StepSeconds(1.1f);
    EXPECT_FLOAT_EQ(fade.GetComponent<engine::Image>()->color.a, 1);
    // Besides fading in, this preset moves the element to height zero and keeps its own x.
    EXPECT_EQ(fade.transform().localPosition, (Vec3{kStart.x, 0, 0}));
}

TEST_F(Entrance, WithReducedMotionEveryPresetLandsAtOnceAndStillSaysSo) {
    world.reducedMotion = true;
    // Walks the presets by number from 0 up to IconScaleLoop, so a preset numbered after it would
    // not be covered here.
    for (int p = 0; p <= static_cast<int>(Tweenbuttons::IconScaleLoop); ++p) {
        const auto preset = static_cast<Tweenbuttons>(p);
        completed = 0;
        engine::GameObject& obj = Element(preset);
        obj.SetActive(true);
        // The first round runs before any step, so the element must already be in place when
        // SetActive returns. The two that follow make sure nothing starts moving afterwards.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(obj.transform().localScale, (Vec3{1, 1, 1})) << p;
            EXPECT_FLOAT_EQ(obj.GetComponent<engine::Image>()->color.a, 1) << p;
            const Vec3 at = obj.transform().localPosition;
            // The three resting places the presets have: home, the middle, or its own x at height
            // zero. Any other position means it is still displaced.
            EXPECT_TRUE(at == kStart || at == (Vec3{0, 0, 0}) || at == (Vec3{kStart.x, 0, 0}))
                << p << " at " << at.x << "," << at.y;
            world.Step();
        }
        // The icon preset sends no completion message here. The others must send it exactly once,
        // even though there was no movement to finish.
        EXPECT_EQ(completed, preset == Tweenbuttons::IconScaleLoop ? 0 : 1) << p;
        world.Destroy(&obj);
        world.Step();
    }
}

TEST(TypewriterTest, RevealsACharacterATickAndStartsAgainWhenShownAgain) {
    engine::World world;
    engine::GameObject& obj = world.CreateObject("Line");
    auto& text = obj.AddComponent<engine::Text>();
    // The é takes two bytes in UTF-8, so counting bytes would cut it in half after two ticks and
    // play six sounds instead of five.
    text.text = "Héllo";  // five characters, six bytes
    obj.SetActive(false);
    auto& writer = obj.AddComponent<Typewriter>();
    writer.typeSoundEffects = {"typeSoundEffects[0]", "typeSoundEffects[1]"};
    // A cast to a reference throws if the world has another kind of audio, so the test can't go on
    // with a bad pointer. NullAudio keeps a list of the clips played.
    auto& audio = dynamic_cast<engine::NullAudio&>(world.audio());
    obj.SetActive(true);
    EXPECT_EQ(text.maxVisibleCharacters, 0);
    // Two characters after 0.25 s, and below one after 0.15 s, fit a pace of one in each 0.1 s.
    // After 0.85 s in all, the five are shown and the limit is lifted with -1.
    world.StepSeconds(0.25f);
    EXPECT_EQ(text.maxVisibleCharacters, 2);
    EXPECT_EQ(text.VisibleText(), "Hé");
    world.StepSeconds(0.6f);
    EXPECT_EQ(text.maxVisibleCharacters, -1) << "all shown, and it stops";
    EXPECT_EQ(audio.played.size(), 5u) << "one tick per character";
    // Either sound may be picked for a tick, so the test accepts both and doesn't fix their order.
    for (const auto& p : audio.played)
        EXPECT_TRUE(p.clip == "typeSoundEffects[0]" || p.clip == "typeSoundEffects[1]");
    // Hiding and showing again must go back to zero characters, although the first run had ended
    // with everything visible.
    obj.SetActive(false);
    obj.SetActive(true);
    EXPECT_EQ(text.maxVisibleCharacters, 0);
    world.StepSeconds(0.15f);
    EXPECT_EQ(text.maxVisibleCharacters, 1);
}

TEST(Parallax, LayersMoveAgainstTheCameraByTheirScaleUnlessMotionIsReduced) {
    engine::World world;
    engine::GameObject& camera = world.CreateObject("Main Camera");
    engine::GameObject& near = world.CreateObject("Near");
    engine::GameObject& far = world.CreateObject("Far");
    auto& parallax = camera.AddComponent<CameraParallaxing>();
    parallax.smoothing = 20;
    parallax.backgrounds = {&near, &far};
    // The first step fills parallaxScales and takes in the camera's starting height. The move that
    // follows is measured from there.
    world.Step();
    EXPECT_EQ(parallax.parallaxScales, (std::vector<float>{1, 3}));
    // The camera moves sideways as well as up by 10, yet the layers answer the height alone. They
    // go down, against the camera, by 0.5 and 1.5, in the ratio 1 to 3 of their scales.
    camera.transform().localPosition = {4, 10, -10};
    world.Step();
    EXPECT_FLOAT_EQ(near.transform().position().y, -0.5f);
    EXPECT_FLOAT_EQ(far.transform().position().y, -1.5f);
    EXPECT_FLOAT_EQ(far.transform().position().x, 0) << "only the height follows";
    world.reducedMotion = true;
    // The camera rises another 20 with motion reduced. The layers must stay where they had drifted
    // to, neither following nor jumping back to zero.
    camera.transform().localPosition = {4, 30, -10};
    world.Step();
    EXPECT_FLOAT_EQ(near.transform().position().y, -0.5f);
    EXPECT_FLOAT_EQ(far.transform().position().y, -1.5f);
}

TEST(ReducedMotion, ShakesStayPutButLastAsLong) {
    for (bool reduced : {false, true}) {
        engine::World world;
        world.reducedMotion = reduced;
        engine::GameObject& obj = world.CreateObject("Block");
        auto& receiver = obj.AddComponent<engine::Component>();
        int done = 0;
        receiver.Bind("Shaken", [&] { ++done; });
        engine::Tween::ShakePosition(
            obj, {.amount = Vec3{0.3f, 0.3f, 0}, .time = 0.5f, .oncomplete = "Shaken"});
        // Gathered over all the frames, because a shaking object can pass through its resting
        // place in any single one.
        bool moved = false;
        // 25 frames are about 0.417 s, inside the 0.5 s shake, so the completion must not have
        // come yet. The further 0.2 s passes the end in both modes: reduced motion takes away the
        // movement but not the waiting time.
        for (int frame = 0; frame < 25; ++frame) {
            world.Step();
            moved = moved || obj.transform().localPosition != Vec3{0, 0, 0};
        }
        EXPECT_EQ(moved, !reduced);
        EXPECT_EQ(done, 0);
        world.StepSeconds(0.2f);
        EXPECT_EQ(done, 1) << (reduced ? "reduced" : "full");
    }
}

// A few moves of level 1 with and without reduced motion: the same frames, the same board.
struct Played {
    // Frames stepped by the whole session. Comparing them shows that reduced motion made no wait
    // shorter or longer.
    uint64_t frames = 0;
    Json cells, score;
    Vec3 petals;
};

// Plays up to three moves and returns what the two runs are compared by. Each move comes from the
// board as it stands, so both runs choose the same chains only as long as their boards agree, and
// an early difference carries on into the final cells and score.
Played PlayLevelOne(bool reduced) {
    Session session;
    // Written before Start, which is when the setting reaches the world; the check after it makes
    // sure that it did.
    if (reduced) session.WriteStore("ReducedMotion", 1);
    session.Start();
    EXPECT_EQ(session.world().reducedMotion, reduced);
    session.EnterLevel(ContentOptions::DefaultAssetsDir() + "/levels/1.txt", 1);
    for (int move = 0; move < 3; ++move) {
        const autoplay::Chain chain =
            autoplay::FirstChain(autoplay::ReadBoard(*LevelManager::THIS), 3);
        // With no chain to play there is nothing to press, and front() on an empty chain would be
        // undefined.
        if (chain.empty()) break;
        session.Press(chain.front());
        for (size_t i = 1; i < chain.size(); ++i) session.Drag(chain[i]);
        session.Release();
        // Lets the board come to rest, so the next chain is read from its final cells and not from
        // pieces still in motion.
        session.Settle();
    }
    const Json state = session.DumpState();
    // Everything is returned by value, as the session and its world end with this function. The
    // petals belong to the map, so the search includes inactive objects in case the map is
    // switched off during play.
    return {session.totalFrames(), state["cells"], state["Score"],
            session.world().FindIncludingInactive("LevelsMap/Petals2")->transform().position()};
}

TEST(ReducedMotion, LeavesTheGamesTimingAndOutcomeAsTheyWere) {
    // This state is shared by the whole process and outlives a Session. Without a reset before
    // each run the second would begin with what the first left behind, and the last reset keeps it
    // from reaching later tests.
    ResetClassWideState();
    const Played full = PlayLevelOne(false);
    ResetClassWideState();
    const Played reduced = PlayLevelOne(true);
    ResetClassWideState();
    EXPECT_EQ(full.frames, reduced.frames);
    EXPECT_EQ(full.cells, reduced.cells);
    EXPECT_EQ(full.score, reduced.score);
    // Two runs that played nothing would also be equal, so the score shows that moves were really
    // made.
    EXPECT_GT(full.score.get<int>(), 0);
    // The camera went from the map to the board: the petals drifted, except when stilled.
    EXPECT_NE(full.petals.y, 0);
    // Compared with exactly zero: with motion reduced, the layer must not have moved at all on the
    // way from the map to the board.
    EXPECT_EQ(reduced.petals.y, 0);
}

}  // namespace
}  // namespace bloom
