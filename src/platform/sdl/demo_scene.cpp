/*
 * Fills a world with one fixed scene: a camera, a board of 7 by 9 cells under a field object, and
 * a canvas with a banner, a bar and a ring. Things on the board are placed in the field's local
 * coordinates, one cell being 1.2 units, so moving the field moves them together. The parts that
 * change are handed at the end to a motion component, which sets them from the world's clock on
 * each update.
 */
#include "platform/sdl/demo_scene.h"

#include <string>

#include "engine/engine.h"
#include "engine/line_renderer.h"
#include "engine/particles.h"
#include "engine/ui.h"

namespace bloom::sdl {

namespace {

// Moves what the demo shows, so a still screenshot is not the only check.
class DemoMotion : public engine::Component {
  public:
    engine::Ref<engine::Image> bar, ring;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::GameObject> spinner;

  protected:
    // Values come from the clock's absolute time and are not added up frame by frame, so the same
    // time gives the same picture at any frame rate. Each target is tested first, so one that is
    // not set is skipped.
    void Update() override {
        float t = static_cast<float>(world().clock().time);
        // The fraction of a four-second cycle: at t = 5 it is 1.25 - 1 = 0.25, so the bar is a
        // quarter full and the ring three quarters.
        float phase = t * 0.25f - static_cast<int>(t * 0.25f);
        if (bar) bar->fillAmount = phase;
        if (ring) ring->fillAmount = 1 - phase;
        // Eight more characters a second, from 0 to 39, starting over every five seconds.
        if (label) label->maxVisibleCharacters = static_cast<int>(t * 8) % 40;
        if (spinner) spinner->transform().localRotation = t * 90;
    }
};

// The default size equals the distance between cells, so neighbouring cells touch without a gap. A
// caller wanting another size changes it on the returned object.
engine::GameObject& Sprite(engine::World& w, const std::string& name, const std::string& sprite,
                           engine::Vec3 pos, int order, engine::GameObject* parent) {
    engine::GameObject& g = w.CreateObject(name, parent);
    g.transform().localPosition = pos;
    auto& r = g.AddComponent<engine::SpriteRenderer>();
    r.sprite = sprite;
    r.sortingOrder = order;
    r.size = {1.2f, 1.2f};
    return g;
}

// Both anchors get the same point, so the rectangle hangs from one spot of its parent, moved by
// the offset, and does not stretch between two.
engine::RectTransform& Rect(engine::GameObject& g, engine::Vec2 anchor, engine::Vec2 pos,
                            engine::Vec2 size) {
    auto& rt = g.AddComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
}

}  // namespace

void BuildDemoScene(engine::World& w) {
    engine::GameObject& cam = w.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.orthographicSize = 8.5f;
    cam.transform().localPosition = {0, -0.6f, -10};

    constexpr int kCols = 7, kRows = 9;
    engine::GameObject& field = w.CreateObject("GameField");
    // Centres the board on the origin: the first cell lies at (-3.6, 4.8), and the last, 6 * 1.2
    // to the right and 8 * 1.2 down, at (3.6, -4.8).
    field.transform().localPosition = {-(kCols - 1) * 0.6f, (kRows - 1) * 0.6f, 0};
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            engine::Vec3 p{col * 1.2f, -row * 1.2f, 0};
            const bool dark = (col + row) % 2 == 1;
            Sprite(w, "Square", dark ? "cell_dark" : "cell_light", p, 0, &field);
            // A formula in place of random numbers gives the same board on every run: column 3,
            // row 4 has (9 + 20 + 12) % 6 = 5.
            int colour = (col * 3 + row * 5 + col * row) % 6;
            // Forces one colour on a block of three by two cells, so that the chain drawn below
            // joins pieces that match.
            if ((row == 2 || row == 3) && col >= 2 && col <= 4) colour = 0;
            auto& piece = Sprite(w, "Item", "piece_" + std::to_string(colour), p, 2, &field);
            // Smaller than the cell's 1.2, which leaves 0.075 of the cell showing on each side.
            piece.GetComponent<engine::SpriteRenderer>()->size = {1.05f, 1.05f};
        }
    }
    // A chain of three across the red pieces, one line renderer per segment.
    engine::GameObject& line = w.CreateObject("Line", &field);
    // Column and row times the cell size, with y going down: cells (2, 2), (3, 3) and (4, 2), all
    // inside the block of forced colour.
    const engine::Vec3 chain[] = {
        {2 * 1.2f, -2 * 1.2f, 0}, {3 * 1.2f, -3 * 1.2f, 0}, {4 * 1.2f, -2 * 1.2f, 0}};
    for (int i = 0; i + 1 < 3; ++i) {
        auto& seg = w.CreateObject("Segment", &line).AddComponent<engine::LineRenderer>();
        // The points are in the field's coordinates; taken as world positions they would miss the
        // centred board.
        seg.useWorldSpace = false;
        seg.positions = {chain[i], chain[i + 1]};
        seg.startWidth = seg.endWidth = 0.28f;
        seg.startColor = seg.endColor = {1, 0.95f, 0.6f, 0.9f};
        // Between the cells at 0 and the pieces at 2, so the line passes under the pieces it
        // joins.
        seg.sortingOrder = 1;
    }
    // The bottom right cell. Its order of 5 puts it above the piece already there, and the petals
    // at 6 go above both.
    auto spinner = &Sprite(w, "Spinner", "flower", {6 * 1.2f, -8 * 1.2f, 0}, 5, &field);
    auto& fx = w.CreateObject("Petals", &field);
    fx.transform().localPosition = {3 * 1.2f, -6 * 1.2f, 0};
    auto& ps = fx.AddComponent<engine::ParticleSystem>();
    ps.loop = true;
    ps.burstCount = 24;
    ps.duration = 1.5f;
    ps.startSpeedMin = 1.5f;
    ps.startSpeedMax = 3.5f;
    ps.startSizeMin = 0.3f;
    ps.startSizeMax = 0.6f;
    ps.gravity = {0, -3};
    // White with no opacity.
    ps.endColor = {1, 1, 1, 0};
    ps.sprite = "particle_petal";
    ps.sortingOrder = 6;

    engine::GameObject& canvasObj = w.CreateObject("Canvas");
    canvasObj.AddComponent<engine::Canvas>();
    auto& scaler = canvasObj.AddComponent<engine::CanvasScaler>();
    scaler.referenceResolution = {1080, 1920};
    scaler.matchWidthOrHeight = 0.5f;
    engine::GameObject& banner = w.CreateObject("Banner", &canvasObj);
    Rect(banner, {0.5f, 1}, {0, -110}, {1000, 180});
    banner.AddComponent<engine::Image>().sprite = "banner";
    engine::GameObject& title = w.CreateObject("Title", &banner);
    Rect(title, {0.5f, 0.5f}, {0, 10}, {900, 120});
    auto& text = title.AddComponent<engine::Text>();
    text.text = "Bloomchain renderer test: sprites, lines, text";
    text.fontSize = 44;
    text.outline = true;
    text.outlineWidth = 3;
    text.outlineColor = {0.35f, 0.2f, 0.1f, 1};
    engine::GameObject& back = w.CreateObject("BarBack", &canvasObj);
    Rect(back, {0.5f, 0}, {-120, 120}, {600, 60});
    back.AddComponent<engine::Image>().sprite = "bar_back";
    engine::GameObject& fill = w.CreateObject("BarFill", &back);
    // 20 narrower and 16 lower than its parent, so the back stays visible as a frame around it.
    Rect(fill, {0.5f, 0.5f}, {0, 0}, {580, 44});
    auto& bar = fill.AddComponent<engine::Image>();
    bar.sprite = "bar_fill";
    bar.type = engine::Image::Type::Filled;
    engine::GameObject& ringObj = w.CreateObject("Ring", &canvasObj);
    // The same anchor and height as the bar's back, which puts the two in one row.
    Rect(ringObj, {0.5f, 0}, {330, 120}, {110, 110});
    auto& ring = ringObj.AddComponent<engine::Image>();
    ring.sprite = "star";
    ring.type = engine::Image::Type::Filled;
    ring.fillMethod = engine::Image::FillMethod::Radial360;
    ring.fillOrigin = 2;

    // Added once its targets exist. The references were taken before further objects and
    // components were made, so this relies on the engine keeping a component at the same address.
    auto& motion = canvasObj.AddComponent<DemoMotion>();
    motion.bar = &bar;
    motion.ring = &ring;
    motion.label = &text;
    motion.spinner = spinner;
}

}  // namespace bloom::sdl
