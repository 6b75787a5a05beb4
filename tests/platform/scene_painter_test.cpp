// What the renderer makes of the object tree: order, placement, colour and fills, checked
// on the draw list without a display.

#include "platform/sdl/scene_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/engine.h"
#include "engine/line_renderer.h"
#include "engine/ui.h"

namespace bloom::sdl {
namespace {

using engine::Vec2;

class FakeSource : public PaintSource {
  public:
    FakeSource() {
        sprites["a"] = {1, {0.0f, 0.0f, 0.25f, 0.5f}, 32, 64};
        sprites["b"] = {2, {0.5f, 0.5f, 1.0f, 1.0f}, 64, 64};
    }
    const SpriteRegion* Sprite(const std::string& name) override {
        auto it = sprites.find(name);
        return it == sprites.end() ? nullptr : &it->second;
    }
    SpriteRegion Blank() override { return {1, {0.9f, 0.9f, 0.95f, 0.95f}, 4, 4}; }
    const TextImage* Text(const TextRequest& r) override {
        requests.push_back(std::string(r.text));
        sizes.push_back(r.pixelSize);
        image = {9, 10 * static_cast<int>(r.text.size()), r.pixelSize};
        return &image;
    }
    std::map<std::string, SpriteRegion> sprites;
    std::vector<std::string> requests;
    std::vector<int> sizes;
    TextImage image;
};

// A 200 x 100 screen through a camera of size 5 at the origin: 10 pixels per unit.
class PainterTest : public ::testing::Test {
  protected:
    PainterTest() {
        world.SetScreenSize(200, 100);
        engine::GameObject& cam = world.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<engine::Camera>();
        camera->orthographicSize = 5;
    }
    engine::SpriteRenderer& AddSprite(const std::string& sprite, engine::Vec3 pos, int layer = 0,
                                      int order = 0, engine::GameObject* parent = nullptr) {
        engine::GameObject& g = world.CreateObject("S", parent);
        g.transform().localPosition = pos;
        auto& s = g.AddComponent<engine::SpriteRenderer>();
        s.sprite = sprite;
        s.sortingLayer = layer;
        s.sortingOrder = order;
        s.size = {2, 2};
        return s;
    }
    PaintCounts PaintWorld() {
        list.Clear();
        return painter.PaintWorld(world, engine::Camera::main(world), source, list);
    }
    PaintCounts PaintUi() {
        list.Clear();
        return painter.PaintUi(world, engine::Camera::main(world), source, list);
    }
    const Vertex& V(int quad, int corner) const { return list.vertices()[quad * 4 + corner]; }

    engine::World world;
    engine::Camera* camera = nullptr;
    FakeSource source;
    ScenePainter painter;
    DrawList list;
};

TEST_F(PainterTest, PlacesASpriteThroughTheCamera) {
    AddSprite("a", {1, 2, 0});
    PaintCounts c = PaintWorld();
    EXPECT_EQ(c.sprites, 1);
    ASSERT_EQ(list.vertices().size(), 4u);
    // Centre (110, 30), 20 pixels square; top-left first.
    EXPECT_FLOAT_EQ(V(0, 0).x, 100);
    EXPECT_FLOAT_EQ(V(0, 0).y, 20);
    EXPECT_FLOAT_EQ(V(0, 2).x, 120);
    EXPECT_FLOAT_EQ(V(0, 2).y, 40);
    EXPECT_FLOAT_EQ(V(0, 0).u, 0);
    EXPECT_FLOAT_EQ(V(0, 2).u, 0.25f);
    EXPECT_FLOAT_EQ(V(0, 2).v, 0.5f);
    // Moving the camera moves the picture the other way.
    camera->transform().localPosition = {1, 0, -10};
    PaintWorld();
    EXPECT_FLOAT_EQ(V(0, 0).x, 90);
}

TEST_F(PainterTest, SizeComesFromTheSpriteInfoTimesScaleAndRotationTurnsIt) {
    world.resources().RegisterSprite("b", {"b.png", {1, 3}, 64, 192});
    auto& s = AddSprite("b", {0, 0, 0});
    s.size = {0, 0};
    s.transform().localScale = {2, 1, 1};
    s.transform().localRotation = 90;
    PaintWorld();
    // 2 x 3 units turned a quarter counter-clockwise: 30 px wide, 20 px tall on screen.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, V(0, i).x), maxX = std::max(maxX, V(0, i).x);
        minY = std::min(minY, V(0, i).y), maxY = std::max(maxY, V(0, i).y);
    }
    EXPECT_NEAR(maxX - minX, 30, 1e-3);
    EXPECT_NEAR(maxY - minY, 20, 1e-3);
    // The picture's top-left corner turns to world (-1.5, -1): left of and below the centre.
    EXPECT_NEAR(V(0, 0).x, 85, 1e-3);
    EXPECT_NEAR(V(0, 0).y, 60, 1e-3);
}

TEST_F(PainterTest, FlipsSwapTextureCoordinates) {
    auto& s = AddSprite("a", {0, 0, 0});
    s.flipX = true;
    PaintWorld();
    EXPECT_FLOAT_EQ(V(0, 0).u, 0.25f);
    EXPECT_FLOAT_EQ(V(0, 1).u, 0.0f);
    EXPECT_FLOAT_EQ(V(0, 0).v, 0.0f);
    s.flipX = false;
    s.flipY = true;
    PaintWorld();
    EXPECT_FLOAT_EQ(V(0, 0).u, 0.0f);
    EXPECT_FLOAT_EQ(V(0, 0).v, 0.5f);
}

TEST_F(PainterTest, OnlyThePartOfAPictureThatShowsIsDrawnAndAFlipMirrorsIt) {
    // "a" shows its middle half across and its lower half down: x 0.25-0.75, y 0.5-1.
    source.sprites["a"].shown = {0.25f, 0.5f, 0.75f, 1.0f};
    auto& s = AddSprite("a", {0, 0, 0});  // 20 px square around (100, 50); uv 0-0.25, 0-0.5
    PaintWorld();
    EXPECT_FLOAT_EQ(V(0, 0).x, 95);
    EXPECT_FLOAT_EQ(V(0, 0).y, 50);
    EXPECT_FLOAT_EQ(V(0, 2).x, 105);
    EXPECT_FLOAT_EQ(V(0, 2).y, 60);
    EXPECT_FLOAT_EQ(V(0, 0).u, 0.0625f);
    EXPECT_FLOAT_EQ(V(0, 0).v, 0.25f);
    EXPECT_FLOAT_EQ(V(0, 2).u, 0.1875f);
    EXPECT_FLOAT_EQ(V(0, 2).v, 0.5f);
    s.flipY = true;  // the shown lower half is drawn on top, its texture upside down
    PaintWorld();
    EXPECT_FLOAT_EQ(V(0, 0).y, 40);
    EXPECT_FLOAT_EQ(V(0, 2).y, 50);
    EXPECT_FLOAT_EQ(V(0, 0).v, 0.5f);
    EXPECT_FLOAT_EQ(V(0, 2).v, 0.25f);
    s.flipY = false;
    source.sprites["a"].shown = {0.0f, 0.0f, 0.5f, 1.0f};  // the left half
    s.flipX = true;                                        // drawn on the right
    PaintWorld();
    EXPECT_FLOAT_EQ(V(0, 0).x, 100);
    EXPECT_FLOAT_EQ(V(0, 2).x, 110);
    EXPECT_FLOAT_EQ(V(0, 0).u, 0.125f);
    EXPECT_FLOAT_EQ(V(0, 2).u, 0.0f);
    s.flipX = false;
    source.sprites["a"].shown = {0.0f, 0.5f, 1.0f, 1.0f};
    s.clipTop = -0.5f;  // inside the shown lower half: it is cut there, texture with it
    EXPECT_EQ(PaintWorld().sprites, 1);
    EXPECT_FLOAT_EQ(V(0, 0).y, 55);
    EXPECT_FLOAT_EQ(V(0, 0).v, 0.375f);
    s.clipTop = 0.5f;  // above what shows: all of it
    PaintWorld();
    EXPECT_FLOAT_EQ(V(0, 0).y, 50);
    EXPECT_FLOAT_EQ(V(0, 0).v, 0.25f);
}

TEST_F(PainterTest, AClipHeightCutsThePictureAndItsTexture) {
    auto& s = AddSprite("a", {0, 0, 0});  // from y -1 to 1: 20 px, v from 0 to 0.5
    s.clipTop = 0.5f;
    EXPECT_EQ(PaintWorld().sprites, 1);
    EXPECT_FLOAT_EQ(V(0, 0).y, 45);  // world 0.5
    EXPECT_FLOAT_EQ(V(0, 2).y, 60);  // the bottom stays
    EXPECT_FLOAT_EQ(V(0, 0).v, 0.125f);
    EXPECT_FLOAT_EQ(V(0, 2).v, 0.5f);
    s.clipTop = 3;  // above the picture: whole
    PaintWorld();
    EXPECT_FLOAT_EQ(V(0, 0).y, 40);
    EXPECT_FLOAT_EQ(V(0, 0).v, 0);
    s.clipTop = -1;  // at its bottom edge: nothing shows
    EXPECT_EQ(PaintWorld().sprites, 0);
    EXPECT_TRUE(list.vertices().empty());
}

TEST_F(PainterTest, DrawsByLayerThenOrderThenTreeOrder) {
    // Colour red channel tags each sprite: expected drawing position.
    struct Case {
        int layer, order, drawn;
    };
    const Case cases[] = {{1, 0, 4}, {0, 5, 3}, {0, 0, 0}, {0, 2, 1}, {0, 2, 2}, {2, -9, 5}};
    engine::GameObject& parent = world.CreateObject("P");
    for (const Case& c : cases) {
        auto& s = AddSprite("a", {0, 0, 0}, c.layer, c.order, &parent);
        s.color.r = c.drawn / 10.0f;
    }
    PaintWorld();
    ASSERT_EQ(list.vertices().size(), 6u * 4);
    for (int q = 0; q < 6; ++q) EXPECT_EQ(V(q, 0).r, static_cast<uint8_t>(q * 25.5f + 0.5f)) << q;
}

TEST_F(PainterTest, SkipsWhatIsHiddenOffScreenOrUnknownAndKeepsAlpha) {
    auto& hidden = AddSprite("a", {0, 0, 0});
    hidden.gameObject().SetActive(false);
    AddSprite("a", {0, 0, 0}).SetEnabled(false);
    AddSprite("nope", {0, 0, 0});
    AddSprite("a", {50, 0, 0});  // far right of the 20-unit wide view
    auto& faded = AddSprite("a", {0, 0, 0});
    faded.color.a = 0.5f;
    AddSprite("a", {0, 0, 0}).color.a = 0;
    PaintCounts c = PaintWorld();
    EXPECT_EQ(c.sprites, 1);
    EXPECT_EQ(c.culled, 1);
    ASSERT_EQ(list.vertices().size(), 4u);
    EXPECT_EQ(V(0, 0).a, 128);
}

TEST_F(PainterTest, BatchesFollowTextureChanges) {
    AddSprite("a", {0, 0, 0}, 0, 0);
    AddSprite("a", {0, 0, 0}, 0, 1);
    AddSprite("b", {0, 0, 0}, 0, 2);
    AddSprite("a", {0, 0, 0}, 0, 3);
    PaintWorld();
    ASSERT_EQ(list.batches().size(), 3u);
    EXPECT_EQ(list.batches()[0].texture, 1);
    EXPECT_EQ(list.batches()[0].indexCount, 12);
    EXPECT_EQ(list.batches()[1].texture, 2);
    EXPECT_EQ(list.batches()[2].firstIndex, 18);
}

TEST_F(PainterTest, LinesAreQuadsAsWideAsTheLineWithRoundJoins) {
    engine::GameObject& g = world.CreateObject("Line");
    auto& line = g.AddComponent<engine::LineRenderer>();
    line.positions = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    line.startWidth = line.endWidth = 1;
    line.startColor = {1, 0, 0, 1};
    line.endColor = {0, 0, 1, 1};
    PaintCounts c = PaintWorld();
    EXPECT_EQ(c.lines, 1);
    // Two segment quads then three 12-sided caps: 2 * 2 + 3 * 10 triangles.
    EXPECT_EQ(list.triangleCount(), 34);
    // First segment runs right from the screen centre, 5 px to either side.
    EXPECT_FLOAT_EQ(V(0, 0).x, 100);
    EXPECT_FLOAT_EQ(std::abs(V(0, 0).y - V(0, 3).y), 10);
    EXPECT_EQ(V(0, 0).r, 255);             // start colour at the start...
    EXPECT_EQ(V(1, 2).b, 255);             // ...end colour at the end
    EXPECT_EQ(list.batches().size(), 1u);  // plain colour shares the atlas texture
}

TEST(RadialFill, SweepsFromItsOriginAndTakesTheCornersItPasses) {
    const engine::Rect r{0, 0, 100, 100};
    // A quarter from the top, clockwise: centre, top middle, top-right corner, right middle.
    auto q = ScenePainter::RadialFill(r, 0.25f, 2, true);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0], (Vec2{50, 50}));
    EXPECT_NEAR(q[1].x, 50, 1e-3);
    EXPECT_NEAR(q[1].y, 0, 1e-3);
    EXPECT_EQ(q[2], (Vec2{100, 0}));
    EXPECT_NEAR(q[3].x, 100, 1e-3);
    EXPECT_NEAR(q[3].y, 50, 1e-3);
    // Counter-clockwise it takes the top-left corner instead.
    auto ccw = ScenePainter::RadialFill(r, 0.25f, 2, false);
    ASSERT_EQ(ccw.size(), 4u);
    EXPECT_EQ(ccw[2], (Vec2{0, 0}));
    // A full turn from the bottom passes all four corners.
    EXPECT_EQ(ScenePainter::RadialFill(r, 1, 0, true).size(), 7u);
    EXPECT_TRUE(ScenePainter::RadialFill(r, 0, 0, true).empty());
}

TEST(LinearFill, ShowsThePartOnTheOriginSide) {
    using M = engine::Image::FillMethod;
    const engine::Rect r{10, 20, 100, 40};
    UvRect uv{0, 0, 1, 1};
    engine::Rect h = ScenePainter::LinearFill(r, M::Horizontal, 0, 0.25f, uv);
    EXPECT_EQ(h, (engine::Rect{10, 20, 25, 40}));
    EXPECT_FLOAT_EQ(uv.u1, 0.25f);
    uv = {0, 0, 1, 1};
    h = ScenePainter::LinearFill(r, M::Horizontal, 1, 0.25f, uv);
    EXPECT_EQ(h, (engine::Rect{85, 20, 25, 40}));
    EXPECT_FLOAT_EQ(uv.u0, 0.75f);
    uv = {0, 0, 1, 1};
    engine::Rect v = ScenePainter::LinearFill(r, M::Vertical, 0, 0.5f, uv);  // from the bottom
    EXPECT_EQ(v, (engine::Rect{10, 40, 100, 20}));
    EXPECT_FLOAT_EQ(uv.v0, 0.5f);
    EXPECT_FLOAT_EQ(uv.v1, 1.0f);
}

class UiPainterTest : public PainterTest {
  protected:
    engine::Canvas& AddCanvas(int order) {
        engine::GameObject& g = world.CreateObject("Canvas");
        auto& c = g.AddComponent<engine::Canvas>();
        c.sortingOrder = order;
        return c;
    }
    template <class T>
    T& AddGraphic(engine::GameObject& parent, Vec2 size = {40, 20}) {
        engine::GameObject& g = world.CreateObject("G", &parent);
        auto& rt = g.AddComponent<engine::RectTransform>();
        rt.sizeDelta = size;
        return g.AddComponent<T>();
    }
};

TEST_F(UiPainterTest, CanvasesDrawByOrderAndImagesFillTheirRect) {
    engine::Canvas& top = AddCanvas(5);
    engine::Canvas& bottom = AddCanvas(0);
    auto& a = AddGraphic<engine::Image>(top.gameObject());
    a.color = {1, 0, 0, 1};
    auto& b = AddGraphic<engine::Image>(bottom.gameObject());
    b.color = {0, 0, 1, 1};
    b.sprite = "b";
    PaintCounts c = PaintUi();
    EXPECT_EQ(c.images, 2);
    ASSERT_EQ(list.vertices().size(), 8u);
    EXPECT_EQ(V(0, 0).b, 255);  // the lower canvas first
    EXPECT_EQ(V(1, 0).r, 255);
    const engine::Rect r = b.ScreenRect();
    EXPECT_FLOAT_EQ(V(0, 0).x, r.x);
    EXPECT_FLOAT_EQ(V(0, 2).y, r.y + r.height);
    EXPECT_FLOAT_EQ(V(0, 0).u, 0.5f);  // sprite "b"
    EXPECT_FLOAT_EQ(V(1, 0).u, 0.9f);  // no sprite: the blank spot
}

TEST_F(UiPainterTest, AnImageDrawsOnlyThePartOfItsPictureThatShows) {
    engine::Canvas& canvas = AddCanvas(0);
    source.sprites["b"].shown = {0.25f, 0.0f, 0.75f, 0.5f};  // the top middle
    auto& img = AddGraphic<engine::Image>(canvas.gameObject());
    img.sprite = "b";
    PaintUi();
    ASSERT_EQ(list.vertices().size(), 4u);
    const engine::Rect r = img.ScreenRect();
    EXPECT_FLOAT_EQ(V(0, 0).x, r.x + r.width * 0.25f);
    EXPECT_FLOAT_EQ(V(0, 0).y, r.y);
    EXPECT_FLOAT_EQ(V(0, 2).x, r.x + r.width * 0.75f);
    EXPECT_FLOAT_EQ(V(0, 2).y, r.y + r.height * 0.5f);
    EXPECT_FLOAT_EQ(V(0, 0).u, 0.625f);  // "b" covers u and v 0.5-1
    EXPECT_FLOAT_EQ(V(0, 2).v, 0.75f);
}

TEST_F(UiPainterTest, GroupAlphaFadesAndHiddenOrMissingPicturesDrawNothing) {
    engine::Canvas& canvas = AddCanvas(0);
    engine::GameObject& panel = world.CreateObject("Panel", &canvas.gameObject());
    panel.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
    AddGraphic<engine::Image>(panel);
    AddGraphic<engine::Image>(panel).sprite = "missing";
    AddGraphic<engine::Image>(panel).gameObject().SetActive(false);
    PaintCounts c = PaintUi();
    EXPECT_EQ(c.images, 1);
    ASSERT_EQ(list.vertices().size(), 4u);
    EXPECT_EQ(V(0, 0).a, 128);
}

TEST_F(UiPainterTest, RadialImagesAreFansAndTextsCutToTheirVisibleCharacters) {
    engine::Canvas& canvas = AddCanvas(0);
    auto& ring = AddGraphic<engine::Image>(canvas.gameObject());
    ring.type = engine::Image::Type::Filled;
    ring.fillMethod = engine::Image::FillMethod::Radial360;
    ring.fillAmount = 0.5f;
    auto& text = AddGraphic<engine::Text>(canvas.gameObject(), {200, 50});
    text.text = "Moves";
    text.maxVisibleCharacters = 3;
    text.fontSize = 20;
    PaintCounts c = PaintUi();
    EXPECT_EQ(c.images, 1);
    EXPECT_EQ(c.texts, 1);
    ASSERT_EQ(source.requests.size(), 1u);
    EXPECT_EQ(source.requests[0], "Mov");
    // Half a turn from the bottom: centre, bottom middle, two corners, top middle.
    ASSERT_GE(list.batches().size(), 2u);
    EXPECT_EQ(list.batches()[0].indexCount, 3 * 3);
    EXPECT_EQ(list.batches().back().texture, 9);
    text.maxVisibleCharacters = 0;
    EXPECT_EQ(PaintUi().texts, 0);
}

TEST_F(UiPainterTest, AnOutlineStampsTheTextAroundItInTheOutlineColour) {
    engine::Canvas& canvas = AddCanvas(0);
    auto& text = AddGraphic<engine::Text>(canvas.gameObject(), {200, 50});
    text.text = "12";
    text.color = {1, 1, 1, 1};
    text.outline = true;
    text.outlineColor = {0, 0, 0, 1};
    PaintUi();
    ASSERT_EQ(list.vertices().size(), 9u * 4);
    for (int q = 0; q < 8; ++q) EXPECT_EQ(V(q, 0).r, 0) << q;
    EXPECT_EQ(V(8, 0).r, 255);  // the text itself last, on top
    // Centred in its rectangle.
    const engine::Rect r = text.ScreenRect();
    EXPECT_NEAR(V(8, 0).x, std::round(r.x + (r.width - 20) / 2), 0.51);
}

TEST_F(UiPainterTest, WorldSpaceTextsRenderNearTheirSizeOnScreen) {
    engine::Canvas& canvas = AddCanvas(0);
    canvas.renderMode = engine::Canvas::RenderMode::WorldSpace;
    // One canvas unit is one world unit, 10 pixels here: a font size of 2 is 20 pixels.
    auto& text = AddGraphic<engine::Text>(canvas.gameObject(), {4, 1});
    text.text = "10";
    text.fontSize = 2;
    PaintUi();
    ASSERT_EQ(source.sizes.size(), 1u);
    EXPECT_NEAR(source.sizes[0], 20, 2);
    // Drawn at the size on screen whatever size the texture has.
    const float drawn = list.vertices()[2].y - list.vertices()[0].y;
    EXPECT_NEAR(drawn, 20, 0.01);
}

TEST_F(UiPainterTest, WorldSpaceImagesLandWhereTheLayoutPutsThem) {
    camera->transform().localPosition = {1, -1, -10};
    engine::Canvas& canvas = AddCanvas(0);
    canvas.renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas.transform().localScale = {0.5f, 0.5f, 1};
    engine::GameObject& parent = world.CreateObject("Fade", &canvas.gameObject());
    parent.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
    auto& image = AddGraphic<engine::Image>(parent, {6, 2});
    image.transform().localPosition = {3, 2, 0};
    image.GetComponent<engine::RectTransform>()->pivot = {0, 1};
    PaintUi();
    ASSERT_EQ(list.vertices().size(), 4u);
    const engine::Rect r = image.ScreenRect();
    EXPECT_NEAR(V(0, 0).x, r.x, 1e-3);
    EXPECT_NEAR(V(0, 0).y, r.y, 1e-3);
    EXPECT_NEAR(V(0, 2).x, r.x + r.width, 1e-3);
    EXPECT_NEAR(V(0, 2).y, r.y + r.height, 1e-3);
    EXPECT_EQ(V(0, 0).a, static_cast<uint8_t>(image.EffectiveColor().a * 255 + 0.5f));
}

TEST_F(PainterTest, TexturedLinesUseThePictureAsABrushWithRoundEnds) {
    engine::GameObject& g = world.CreateObject("Line");
    auto& line = g.AddComponent<engine::LineRenderer>();
    line.positions = {{0, 0, 0}, {4, 0, 0}};
    line.startWidth = line.endWidth = 1;
    line.sprite = "a";  // uv 0..0.25 across, 0..0.5 down
    PaintWorld();
    // One body quad, then a 10 px square dab of the whole picture at each end.
    ASSERT_EQ(list.vertices().size(), 3u * 4);
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(V(0, c).u, 0.125f) << c;
    EXPECT_FLOAT_EQ(V(0, 0).v, 0.0f);
    EXPECT_FLOAT_EQ(V(0, 2).v, 0.5f);
    EXPECT_FLOAT_EQ(V(2, 0).x, 140 - 5);
    EXPECT_FLOAT_EQ(V(2, 2).x, 140 + 5);
    EXPECT_FLOAT_EQ(V(2, 2).u, 0.25f);
}

}  // namespace
}  // namespace bloom::sdl
