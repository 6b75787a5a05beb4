// UI layout, widgets and pointer handling.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/engine.h"

using namespace engine;

namespace {

// Rects are in screen pixels with the origin at the top left and y growing downwards, while
// anchored positions grow upwards.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

// A match of 0 follows the width alone and 1 the height alone.
struct ScalerCase {
    int w, h;
    float match;
    float expected;
};

TEST(CanvasScaler, BlendsWidthAndHeightScaleInLogSpace) {
    World world;
    auto& scaler = world.CreateObject("Canvas").AddComponent<CanvasScaler>();
    scaler.referenceResolution = {1080, 1920};
    // The factor is (w / 1080)^(1 - match) * (h / 1920)^match. For 2160x960 at 0.5 that is sqrt(2)
    // * sqrt(0.5) = 1, so double width and half height cancel out; a plain average would give
    // 1.25. A width of 0 yields 1 and not 0, which callers could not divide by.
    const ScalerCase cases[] = {
        {1080, 1920, 0, 1},
        {1080, 1920, 1, 1},
        {540, 1920, 0, 0.5f},
        {540, 1920, 1, 1},
        {540, 1920, 0.5f, std::sqrt(0.5f)},
        {2160, 960, 0, 2},
        {2160, 960, 1, 0.5f},
        {2160, 960, 0.5f, 1},
        {1440, 3200, 0.6f, std::pow(1440 / 1080.f, 0.4f) * std::pow(3200 / 1920.f, 0.6f)},
        {0, 1920, 0.5f, 1},  // no window yet
    };
    for (const auto& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactorFor(c.w, c.h), c.expected, 1e-4f)
            << c.w << "x" << c.h << " match " << c.match;
    }
    // Both sides are half the reference, so the match value drops out: 0.5^0.7 * 0.5^0.3 = 0.5.
    // Unlike the rows above, this call takes its size from the world's screen.
    world.SetScreenSize(540, 960);
    scaler.matchWidthOrHeight = 0.3f;
    EXPECT_NEAR(scaler.scaleFactor(), 0.5f, 1e-5f);
}

TEST(CanvasScaler, BeyondTheBoundingShapesTheCanvasKeepsItsHeightOrWidth) {
    World world;
    auto& scaler = world.CreateObject("Canvas").AddComponent<CanvasScaler>();
    scaler.referenceResolution = {1080, 1920};
    scaler.minAspect = 4.0f / 3;
    scaler.maxAspect = 21.0f / 9;
    struct Case {
        int w, h;
        float match, canvasWidth, canvasHeight;  // 0: not checked
    };
    // Aspects here are height over width. 1280x720 has 0.56, below 4/3, so the canvas keeps the
    // 1440 height of the bound and the factor is 720 / 1440 = 0.5, leaving a canvas 2560 wide.
    // 360x1000 has 2.78, above 21/9, so the width is kept instead: 1080 at match 0, and about 917
    // at match 0.6, as a screen shaped exactly like the bound would have.
    const Case cases[] = {
        {1080, 1920, 0, 1080, 1920},  // inside the bounds: as without them
        {768, 1024, 0, 1080, 1440},   // the wide bound itself
        {1280, 720, 0, 0, 1440},      // wider: the bound's height
        {2560, 720, 0, 0, 1440},
        {900, 2100, 0, 1080, 2520},  // the tall bound itself
        {360, 1000, 0, 1080, 0},     // taller: the bound's width
        {360, 1000, 0.6f, 1080 * std::pow(2520 / 1920.f, -0.6f), 0},
    };
    for (const Case& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        const float f = scaler.ScaleFactorFor(c.w, c.h);
        // Stops before the divisions below if there is no usable factor.
        ASSERT_GT(f, 0);
        if (c.canvasWidth > 0) {
            EXPECT_NEAR(c.w / f, c.canvasWidth, 0.5f) << c.w << "x" << c.h;
        }
        if (c.canvasHeight > 0) {
            EXPECT_NEAR(c.h / f, c.canvasHeight, 0.5f) << c.w << "x" << c.h;
        }
    }
}

// The factor is kept between calls: every input that changes afterwards must still be seen,
// giving exactly what a scaler asked for the first time gives.
TEST(CanvasScaler, AChangedInputIsNeverAnsweredFromTheLastFactor) {
    World world;
    auto& kept = world.CreateObject("Kept").AddComponent<CanvasScaler>();
    kept.matchWidthOrHeight = 0.6f;
    kept.minAspect = 4.0f / 3;
    // The changes pile up on the same scaler, so their order matters: constantScaleFactor is
    // altered while the constant mode is on, where it counts, and the last entry switches back to
    // scaling with the screen.
    const std::function<void(CanvasScaler&)> changes[] = {
        [](CanvasScaler& s) { s.referenceResolution.x = 720; },
        [](CanvasScaler& s) { s.referenceResolution.y = 1280; },
        [](CanvasScaler& s) { s.matchWidthOrHeight = 0.2f; },
        [](CanvasScaler& s) { s.minAspect = 1.9f; },
        [](CanvasScaler& s) { s.maxAspect = 1.5f; },
        [](CanvasScaler& s) { s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize; },
        [](CanvasScaler& s) { s.constantScaleFactor = 2.5f; },
        [](CanvasScaler& s) { s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize; },
    };
    (void)kept.ScaleFactorFor(1080, 1920);
    int step = 0;
    for (const auto& change : changes) {
        change(kept);
        // 1280x720 comes twice in a row: the repeat may be answered from the kept factor and must
        // still be equal.
        for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1280, 720}, std::pair{1280, 720},
                            std::pair{900, 2100}}) {
            // A scaler that has never been asked has nothing to reuse. All inputs of the factor
            // have to be copied to it, so a new input of CanvasScaler needs a line here as well as
            // a change above.
            auto& fresh = world.CreateObject("Fresh").AddComponent<CanvasScaler>();
            fresh.uiScaleMode = kept.uiScaleMode;
            fresh.referenceResolution = kept.referenceResolution;
            fresh.matchWidthOrHeight = kept.matchWidthOrHeight;
            fresh.constantScaleFactor = kept.constantScaleFactor;
            fresh.minAspect = kept.minAspect;
            fresh.maxAspect = kept.maxAspect;
            // Exact equality is fair, since both sides put the same inputs through the same
            // calculation.
            EXPECT_EQ(kept.ScaleFactorFor(w, h), fresh.ScaleFactorFor(w, h))
                << "after change " << step << " at " << w << "x" << h;
        }
        ++step;
    }
    // Halving both sides keeps the aspect, so whichever bound applies stays the same and the
    // factor has to halve. It also shows that a new screen size is noticed without any field of
    // the scaler changing.
    world.SetScreenSize(1080, 1920);
    const float before = kept.scaleFactor();
    world.SetScreenSize(540, 960);
    EXPECT_FLOAT_EQ(kept.scaleFactor(), before * 0.5f);
}

// Adds nothing of its own; it gives a test a component on which to bind a named operation.
class Handler : public Component {};

// A full working UI: canvas, scaler, raycaster and event system. The members are initialized in
// the order they are declared, so the world has to stay first and canvasObj ahead of the
// components added to it.
class UiTest : public ::testing::Test {
  protected:
    World world;
    GameObject& canvasObj = world.CreateObject("CanvasGlobal");
    Canvas& canvas = canvasObj.AddComponent<Canvas>();
    CanvasScaler& scaler = canvasObj.AddComponent<CanvasScaler>();
    GraphicRaycaster& raycaster = canvasObj.AddComponent<GraphicRaycaster>();
    EventSystem& events = world.CreateObject("EventSystem").AddComponent<EventSystem>();

    // Without a parent the box goes straight under the canvas. Anchors and pivot keep their
    // defaults, which centre it, so pos is the offset from the parent's middle in canvas units. It
    // has no graphic, so nothing can hit it until the test adds one.
    RectTransform& Box(const std::string& name, GameObject* parent, Vec2 size, Vec2 pos = {}) {
        GameObject& o = world.CreateObject(name, parent ? parent : &canvasObj);
        auto& rt = o.AddComponent<RectTransform>();
        rt.sizeDelta = size;
        rt.anchoredPosition = pos;
        return rt;
    }
    void Click(Vec2 at) { Tap(at, at); }
    // Queued input takes effect in the next step, so stepping after each event puts the press and
    // the release in separate frames.
    void Tap(Vec2 down, Vec2 up) {
        world.input().QueuePointerDown(down);
        world.Step();
        world.input().QueuePointerUp(up);
        world.Step();
    }
};

TEST_F(UiTest, AnchorsPivotAndSizeGiveScreenRects) {
    // 1080x1920 screen at the reference resolution: one canvas unit is one pixel.
    RectTransform& centred = Box("centred", nullptr, {200, 100});
    // Centred: (1080 - 200) / 2 = 440 and (1920 - 100) / 2 = 910.
    ExpectRect(centred.ScreenRect(), 440, 910, 200, 100);

    // Anchor and pivot both sit at the top left, so the y offset of -20 means 20 px below the top
    // edge.
    RectTransform& corner = Box("corner", nullptr, {100, 50}, {10, -20});
    corner.anchorMin = corner.anchorMax = {0, 1};
    corner.pivot = {0, 1};
    ExpectRect(corner.ScreenRect(), 10, 20, 100, 50);

    // With anchors spread from 0 to 1, sizeDelta is added to the parent's width: 1080 - 20 = 1060.
    // The height has a single anchor and is taken as it is, which puts the top at 1920 - 80 =
    // 1840.
    RectTransform& bar = Box("bar", nullptr, {-20, 80});  // stretched across, 10 px margins
    bar.anchorMin = {0, 0};
    bar.anchorMax = {1, 0};
    bar.pivot = {0.5f, 0};
    ExpectRect(bar.ScreenRect(), 10, 1840, 1060, 80);

    // Children resolve inside their parent; an object without a RectTransform fills it.
    RectTransform& inner = Box("inner", &bar.gameObject(), {50, 40});
    inner.anchorMin = inner.anchorMax = {1, 1};
    inner.pivot = {1, 1};
    // The bar ends at x = 10 + 1060 = 1070, and the box hangs from that corner by its own top
    // right: 1070 - 50 = 1020.
    ExpectRect(inner.ScreenRect(), 1020, 1840, 50, 40);
    GameObject& plain = world.CreateObject("plain", &bar.gameObject());
    ExpectRect(ScreenRectOf(plain), 10, 1840, 1060, 80);

    // Half the screen with the width matched: everything halves.
    world.SetScreenSize(540, 960);
    ExpectRect(centred.ScreenRect(), 220, 455, 100, 50);
    ExpectRect(corner.ScreenRect(), 5, 10, 50, 25);
    EXPECT_NEAR(centred.PixelsPerUnit().x, 0.5f, 1e-6f);
}

TEST_F(UiTest, LocalScaleAndPositionActAboutThePivot) {
    RectTransform& popup = Box("popup", nullptr, {400, 400});
    RectTransform& button = Box("button", &popup.gameObject(), {100, 100}, {100, 0});
    // A parent's scale shrinks a child's offset as well as its size: the button's centre lies 100
    // * 0.5 = 50 px right of 540, and its 50 px width then starts at 565.
    popup.transform().localScale = {0.5f, 0.5f, 1};
    ExpectRect(popup.ScreenRect(), 440, 860, 200, 200);
    ExpectRect(button.ScreenRect(), 565, 935, 50, 50);
    // Back to full size, so that only the shift is measured next.
    popup.transform().localScale = {1, 1, 1};
    // localPosition comes on top of the anchored layout and points up: the top edge goes from 760
    // to 660.
    popup.transform().localPosition = {0, 100, 0};  // what tweens and curves move
    ExpectRect(popup.ScreenRect(), 340, 660, 400, 400);
}

TEST_F(UiTest, WorldSpaceCanvasPlacesLabelsAtTheirWorldPosition) {
    GameObject& cam = world.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    // orthographicSize is half the visible height, so one world unit is 1920 / 10 = 192 px.
    cam.AddComponent<Camera>().orthographicSize = 5;  // 1920 px show 10 units
    GameObject& scores = world.CreateObject("CanvasScore");
    scores.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
    scores.AddComponent<GraphicRaycaster>();
    scores.transform().localScale = {0.01f, 0.01f, 1};
    RectTransform& label = Box("popupScore", &scores, {100, 50});
    // A world position, so the canvas scale of 0.01 does not shrink it; the same numbers as an
    // anchored position would end up almost at the middle.
    label.transform().SetPosition({2, 1, 0});
    // 1 x 0.5 world units = 192 x 96 px, centred 2 units right and 1 up of the middle.
    ExpectRect(label.ScreenRect(), 540 + 384 - 96, 960 - 192 - 48, 192, 96);
    // The canvas scale times the camera's: 0.01 * 192 = 1.92.
    EXPECT_NEAR(label.PixelsPerUnit().x, 1.92f, 1e-4f);
    auto& text = label.gameObject().AddComponent<Text>();
    // The pointer is mapped through the camera too, so the label is hit where it is seen. The
    // answer is the graphic itself, not its object.
    EXPECT_EQ(events.Raycast({540 + 384, 960 - 192}), &text);
}

TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
    auto& img = Box("slider", nullptr, {400, 100}).gameObject().AddComponent<Image>();
    // NaN has its own row because it fails every comparison and could slip through a clamp built
    // on them; here it becomes 0.
    const std::pair<float, float> cases[] = {
        {0.4f, 0.4f}, {1.5f, 1}, {-0.2f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [in, out] : cases) {
        img.fillAmount = in;
        EXPECT_FLOAT_EQ(img.fillAmount, out) << in;
    }
    img.fillAmount = 0.9f;
    // Compound assignment has to pass the same clamp, or 0.9 + 0.5 would leave 1.4 in the field.
    img.fillAmount += 0.5f;
    EXPECT_FLOAT_EQ(img.fillAmount, 1);

    img.type = Image::Type::Filled;
    img.fillAmount = 0.25f;
    // A quarter of the 400 px width, measured from the left edge at 340. With origin 1 it is
    // measured from the right edge instead: 740 - 100 = 640.
    ExpectRect(img.FilledRect(), 340, 910, 100, 100);
    img.fillOrigin = 1;
    ExpectRect(img.FilledRect(), 640, 910, 100, 100);
    img.fillMethod = Image::FillMethod::Vertical;
    img.fillOrigin = 0;
    // Vertical filling from origin 0 starts at the bottom: 25 px of the 100 are kept, and their
    // top is at 910 + 75 = 985.
    ExpectRect(img.FilledRect(), 340, 985, 400, 25);
}

TEST_F(UiTest, ButtonPressesOnDownAndUpOverIt) {
    auto& b = Box("Play", nullptr, {200, 100}).gameObject().AddComponent<Button>();
    // The button needs a graphic to be hit; its rect alone does not catch the pointer.
    b.gameObject().AddComponent<Image>();
    int clicks = 0;
    b.AddListener([&] { ++clicks; });
    const Vec2 on{540, 960}, off{100, 100};

    Click(on);
    EXPECT_EQ(clicks, 1);
    // A click needs both halves over the button, so neither of these two taps may count.
    Tap(on, off);  // slid off before release
    Tap(off, on);  // pressed elsewhere
    EXPECT_EQ(clicks, 1);

    // Down and up queued within one frame still click.
    world.input().QueuePointerDown(on);
    world.input().QueuePointerUp(on);
    // Both events are handled in order within this step. Looking just at the pointer's state at
    // the end of the frame would miss the press.
    world.Step();
    EXPECT_EQ(clicks, 2);

    // Blocks the pointer and direct calls alike, and Press reports the refusal by returning false.
    b.interactable = false;
    Click(on);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(b.Press());
}

TEST_F(UiTest, ButtonHitsThroughChildGraphicsAndSendsItsNamedOperation) {
    GameObject& target = world.CreateObject("LevelManager");
    int played = 0;
    target.AddComponent<Handler>().Bind("Play", [&] { ++played; });
    RectTransform& btn = Box("Play", nullptr, {200, 100});
    auto& b = btn.gameObject().AddComponent<Button>();
    b.onClickOperation = "Play";
    b.onClickTarget = &target;
    // The label is the only graphic here and covers the whole button, so the hit lands on the
    // child and has to be passed up to the Button on its parent.
    Box("Label", &btn.gameObject(), {200, 100}).gameObject().AddComponent<Text>().text = "Play";
    Click({540, 960});
    EXPECT_EQ(played, 1);
    // Needs no pointer, yet runs the same named operation on the target.
    EXPECT_TRUE(b.Press());  // what the command line's click does
    EXPECT_EQ(played, 2);
}

TEST_F(UiTest, TopCanvasAndLaterSiblingTakeThePointer) {
    // Both boxes are centred and equally large, so drawing order alone decides which of them gets
    // the pointer.
    auto& low = Box("low", nullptr, {300, 300}).gameObject().AddComponent<Button>();
    low.gameObject().AddComponent<Image>();
    auto& cover = Box("cover", nullptr, {300, 300}).gameObject().AddComponent<Image>();
    int lowClicks = 0;
    low.AddListener([&] { ++lowClicks; });
    Click({540, 960});
    EXPECT_EQ(lowClicks, 0);  // the later sibling draws on top and eats the click
    EXPECT_EQ(events.hovered(), &cover);

    // A graphic that is no raycast target is still drawn but lets the pointer through to the one
    // below.
    cover.raycastTarget = false;
    Click({540, 960});
    EXPECT_EQ(lowClicks, 1);

    // A higher canvas created earlier still wins.
    GameObject& top = world.CreateObject("Overlay");
    // Being first among the root objects, this canvas could not win by its place in the hierarchy,
    // which leaves sortingOrder as the only reason.
    top.transform().SetSiblingIndex(0);
    top.AddComponent<Canvas>().sortingOrder = 5;
    top.AddComponent<GraphicRaycaster>();
    // Without a RectTransform the image fills its canvas, so it covers every point of the screen.
    auto& shade = world.CreateObject("shade", &top).AddComponent<Image>();
    Click({540, 960});
    EXPECT_EQ(lowClicks, 1);
    EXPECT_EQ(events.hovered(), &shade);
}

// A canvas inside another hit-tests its own graphics, in its own place among the canvases:
// its graphics never count for the canvas around it, even drawn after that one's.
TEST_F(UiTest, ANestedCanvasHitTestsItsOwnGraphics) {
    auto& under = Box("under", nullptr, {300, 300}).gameObject().AddComponent<Image>();
    GameObject& nested = Box("nested", nullptr, {300, 300}).gameObject();
    auto& inner = nested.AddComponent<Canvas>();
    auto& innerRays = nested.AddComponent<GraphicRaycaster>();
    // Neither this object nor the image under it has a RectTransform, so both fill the 300x300
    // box. The extra level checks that a graphic finds its canvas further up than its direct
    // parent.
    GameObject& holder = world.CreateObject("holder", &nested);
    auto& over = world.CreateObject("over", &holder).AddComponent<Image>();
    // Beside the nested canvas, a graphic of the outer one drawn last, away from the point.
    Box("aside", nullptr, {50, 50}, {400, 400}).gameObject().AddComponent<Image>();
    struct Case {
        int order;
        bool rays;
        const Graphic* hit;
    };
    // Order 1 puts the inner canvas on top and its image is hit. Order -1 sorts it below the outer
    // canvas, although it comes later in the hierarchy. With its raycaster off, its image is not
    // handed to the outer canvas, and the hit goes to the one underneath.
    for (const Case c : {Case{1, true, &over}, Case{-1, true, &under}, Case{1, false, &under}}) {
        inner.sortingOrder = c.order;
        innerRays.SetEnabled(c.rays);
        EXPECT_EQ(events.Raycast({540, 960}), c.hit) << c.order << " " << c.rays;
    }
}

TEST_F(UiTest, PointerOverUiFollowsTargetsRaycasterAndGroups) {
    RectTransform& panel = Box("panel", nullptr, {400, 400});
    auto& img = panel.gameObject().AddComponent<Image>();
    // The answer belongs to the last step, so the move is queued and stepped before asking.
    auto over = [&](Vec2 p) {
        world.input().QueuePointerMove(p);
        world.Step();
        return IsPointerOverUI(world);
    };
    EXPECT_TRUE(over({540, 960}));
    EXPECT_FALSE(over({10, 10}));
    img.raycastTarget = false;
    EXPECT_FALSE(over({540, 960}));
    // Each switch is put back before the next one is tried, so every false answer has a single
    // cause.
    img.raycastTarget = true;
    raycaster.SetEnabled(false);
    EXPECT_FALSE(over({540, 960}));
    raycaster.SetEnabled(true);
    auto& group = panel.gameObject().AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    EXPECT_FALSE(over({540, 960}));
    group.blocksRaycasts = true;
    // An inactive object takes no hits, and turning it on again is enough to bring them back.
    panel.gameObject().SetActive(false);
    EXPECT_FALSE(over({540, 960}));
    panel.gameObject().SetActive(true);
    EXPECT_TRUE(over({540, 960}));
    World bare;
    EXPECT_FALSE(IsPointerOverUI(bare));  // no event system at all
}

TEST(EventSystem, AnswerIsReadyForComponentsThatUpdateFirst) {
    // A component created before the event system asks in its Update.
    World w;
    struct Asker : Component {
        // Overwritten on each update, so it holds the answer from the latest frame.
        bool seen = false;
        void Update() override { seen = IsPointerOverUI(world()); }
    };
    auto& asker = w.CreateObject("LevelManager").AddComponent<Asker>();
    GameObject& c = w.CreateObject("Canvas");
    c.AddComponent<Canvas>();
    c.AddComponent<GraphicRaycaster>();
    // Fills the canvas for want of a RectTransform, which makes the point near the corner a hit.
    w.CreateObject("bg", &c).AddComponent<Image>();
    w.CreateObject("EventSystem").AddComponent<EventSystem>();
    w.input().QueuePointerDown({5, 5});
    // One step only: the pointer has to be handled before the components update, or the asker
    // would still read the state from before the press.
    w.Step();
    EXPECT_TRUE(asker.seen);
}

TEST_F(UiTest, ToggleFlipsAndGroupKeepsOneOn) {
    auto& group = canvasObj.AddComponent<ToggleGroup>();
    // The offsets of -200 and 200 put the centres at x = 340 and x = 740, the points clicked
    // below.
    RectTransform& a = Box("Music", nullptr, {100, 100}, {-200, 0});
    RectTransform& b = Box("Sound", nullptr, {100, 100}, {200, 0});
    a.gameObject().AddComponent<Image>();
    b.gameObject().AddComponent<Image>();
    auto& ta = a.gameObject().AddComponent<Toggle>();
    auto& tb = b.gameObject().AddComponent<Toggle>();
    GameObject& check = world.CreateObject("Checkmark", &a.gameObject());
    // The toggle switches this object on and off along with its own state.
    ta.graphic = &check;
    std::vector<bool> changes;
    ta.AddListener([&](bool v) { changes.push_back(v); });

    Click({340, 960});
    EXPECT_TRUE(ta.isOn());
    EXPECT_TRUE(check.activeSelf());
    // Joined while only the first toggle is on, so the group starts out with exactly one.
    ta.SetGroup(&group);
    tb.SetGroup(&group);
    // Turning on the second toggle makes the group turn off the first, whose checkmark and
    // listener follow as if it had been clicked.
    Click({740, 960});
    EXPECT_TRUE(tb.isOn());
    EXPECT_FALSE(ta.isOn());
    EXPECT_FALSE(check.activeSelf());
    Click({740, 960});  // the only one on stays on
    EXPECT_TRUE(tb.isOn());
    // One entry for each real change: joining the group and clicking the other toggle again add
    // none.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(UiTest, TextShowsAtMostTheVisibleCharacters) {
    auto& t = Box("Text", nullptr, {400, 100}).gameObject().AddComponent<Text>();
    // Counted in characters, not bytes: the accented letter takes two bytes in UTF-8, so cutting
    // after two bytes would split it.
    t.text = "Héllo!";
    EXPECT_EQ(t.characterCount(), 6);
    EXPECT_EQ(t.VisibleText(), "Héllo!");
    // 0 hides everything, and a limit beyond the length shows the whole text.
    const std::pair<int, std::string> cases[] = {{0, ""}, {2, "Hé"}, {6, "Héllo!"}, {99, "Héllo!"}};
    for (const auto& [n, shown] : cases) {
        t.maxVisibleCharacters = n;
        EXPECT_EQ(t.VisibleText(), shown) << n;
    }
}

class ScrollTest : public UiTest {
  protected:
    // A 400x400 view in the middle of the screen over a 400x1200 list anchored at its top.
    RectTransform& view = Box("Scroll View", nullptr, {400, 400});
    ScrollRect& scroll = view.gameObject().AddComponent<ScrollRect>();
    // The width of 0 is an addition to the view's, because SetUp stretches the anchors across: the
    // list is 400 wide and can travel 1200 - 400 = 800.
    RectTransform& content = Box("Content", &view.gameObject(), {0, 1200});
    void SetUp() override {
        view.gameObject().AddComponent<Image>();
        view.gameObject().AddComponent<RectMask2D>();
        content.anchorMin = {0, 1};
        content.anchorMax = {1, 1};
        // With pivot and anchor at the top, anchoredPosition.y is 0 at the start of the list and
        // rises to 800 at its end.
        content.pivot = {0.5f, 1};
        scroll.content = &content;
        scroll.horizontal = false;
        // Gives the scroll view one frame with its final layout before a test touches it.
        world.Step();
    }
    // Moves in equal shares, the last of which already reaches the end point, so the release adds
    // no distance. The number of frames sets the speed of the pull. The start has to lie inside
    // the view, which spans y 760 to 1160.
    void Drag(Vec2 from, Vec2 to, int frames) {
        world.input().QueuePointerDown(from);
        world.Step();
        for (int i = 1; i <= frames; ++i) {
            world.input().QueuePointerMove(from + (to - from) * (float(i) / float(frames)));
            world.Step();
        }
        world.input().QueuePointerUp(to);
        world.Step();
    }
};

TEST_F(ScrollTest, DraggingMovesContentWithinItsBounds) {
    EXPECT_FLOAT_EQ(scroll.normalizedPosition().y, 1);  // at the top
    // Without inertia the content stays where the release leaves it, so exact positions can be
    // checked.
    scroll.inertia = false;
    Drag({540, 1100}, {540, 800}, 10);  // pull up 300 px: shows further down
    EXPECT_NEAR(content.anchoredPosition.y, 300, 1e-3f);
    EXPECT_NEAR(scroll.normalizedPosition().y, 1 - 300.0f / 800.0f, 1e-4f);
    // 300 + 1100 would be 1400, but the content stops at 800.
    Drag({540, 1100}, {540, 0}, 10);  // far past the end
    EXPECT_NEAR(content.anchoredPosition.y, 800, 1e-3f);
    EXPECT_FLOAT_EQ(scroll.normalizedPosition().y, 0);
    // The view's top is at 760, and a list pulled up by 800 starts at -40.
    ExpectRect(content.ScreenRect(), 340, -40, 400, 1200);
    Drag({540, 800}, {540, 1900}, 10);
    EXPECT_NEAR(content.anchoredPosition.y, 0, 1e-3f);
    EXPECT_FLOAT_EQ(content.anchoredPosition.x, 0);  // horizontal off
}

TEST_F(ScrollTest, InertiaCarriesOnThenStopsAtTheEdge) {
    Drag({540, 1100}, {540, 900}, 4);  // a quick flick of 50 px per frame
    // Where the finger let go; whatever is gained beyond this comes from inertia.
    float released = content.anchoredPosition.y;
    world.StepFrames(5);
    EXPECT_GT(content.anchoredPosition.y, released);
    EXPECT_GT(scroll.velocity.Length(), 0);
    // Time enough to come to rest. The content may stop short of the end, hence an upper bound for
    // the position, but the velocity has to become exactly zero, not just small.
    world.StepSeconds(5);
    EXPECT_LE(content.anchoredPosition.y, 800 + 1e-3f);
    EXPECT_EQ(scroll.velocity, (Vec2{0, 0}));
}

TEST_F(ScrollTest, NormalizedPositionSetsAndClamps) {
    scroll.SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content.anchoredPosition.y, 800, 1e-3f);
    // The middle of the range: 0.5 * 800 = 400. The horizontal part has no say while that axis is
    // off.
    scroll.SetNormalizedPosition({0, 0.5f});
    EXPECT_NEAR(content.anchoredPosition.y, 400, 1e-3f);
    // Treated as 1, the top, since the position is limited to 0..1.
    scroll.SetVerticalNormalizedPosition(7);
    EXPECT_NEAR(content.anchoredPosition.y, 0, 1e-3f);
    content.anchoredPosition.y = -500;  // moved out of range by code
    // A direct write skips the setters and their limits, so the content is brought back into range
    // by the next update.
    world.Step();
    EXPECT_NEAR(content.anchoredPosition.y, 0, 1e-3f);
}

TEST_F(ScrollTest, DragCancelsTheClickOfAButtonInside) {
    RectTransform& row = Box("Row", &content.gameObject(), {400, 100});
    // Hung from the top of the list, so the row shows at the top of the view until the list is
    // scrolled.
    row.anchorMin = row.anchorMax = {0.5f, 1};
    row.pivot = {0.5f, 1};
    auto& b = row.gameObject().AddComponent<Button>();
    row.gameObject().AddComponent<Image>();
    int clicks = 0;
    b.AddListener([&] { ++clicks; });
    Click({540, 800});  // the row's middle
    EXPECT_EQ(clicks, 1);
    // Starts where the click just counted, so only the movement can keep this press from becoming
    // a second one.
    Drag({540, 800}, {540, 700}, 5);
    EXPECT_EQ(clicks, 1);
    // The list takes over the pull even though the press began on a button.
    EXPECT_GT(content.anchoredPosition.y, 50);
    // A row scrolled above the view takes no clicks there: the mask clips it.
    scroll.StopMovement();
    scroll.SetVerticalNormalizedPosition(0);
    world.Step();
    // At the end of the list the row spans y from -40 to 60. This point is inside it but far above
    // the view, which starts at 760.
    const Vec2 aboveView{540, 10};
    // Both conditions have to hold for the click to prove something: ScreenRect is not cut by the
    // mask, so without clipping the row would be hit here.
    ASSERT_TRUE(row.ScreenRect().Contains(aboveView));
    ASSERT_FALSE(view.ScreenRect().Contains(aboveView));
    Click(aboveView);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
