/*
 * Supplies the factories from which the match's pieces, flowers, chain lines and effects are made,
 * and registers each under the path the game asks for. Registering builds no objects; a factory
 * runs when its template is needed and returns the root of a small object tree. The pieces share
 * one set of picture names and one set of animation clips per thread, so neither may be changed
 * for a single piece. The clips report back through named events, which tell the piece when it has
 * appeared or finished its destruction. Sorting orders are spread over the factories and must be
 * kept in step with each other.
 */
#include "content/piece_templates.h"

#include <memory>
#include <string>
#include <vector>

#include "content/effects.h"
#include "engine/engine.h"
#include "match/chain_line.h"
#include "match/flower.h"
#include "match/item.h"

namespace bloom {

namespace {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::World;

// Colours are numbered 0 to 5. The number picks the tint, the picture names and the name of the
// explosion template, so another colour needs all three.
constexpr int kColours = 6;
// Shared by the leaving clip and the late appearing clip below, so that changing it keeps the two
// in step.
constexpr float kShuffleHandover = 0.3f;  // seconds the old piece takes to go
constexpr int kPieceOrder = 2;            // above cells (0) and blocks (1), under cages (3)

const Color kTints[kColours] = {{0.95f, 0.45f, 0.4f}, {0.45f, 0.8f, 0.35f}, {0.35f, 0.6f, 0.95f},
                                {1.0f, 0.85f, 0.3f},  {0.7f, 0.45f, 0.9f},  {1.0f, 0.6f, 0.25f}};

// Sets the same curve on both axes, so the piece keeps its proportions. The first call copies the
// curve because the second still needs it.
void ScaleCurve(AnimationClip& clip, AnimationCurve curve) {
    clip.SetCurve(AnimProperty::LocalScaleX, curve);
    clip.SetCurve(AnimProperty::LocalScaleY, std::move(curve));
}

// Piece bursts are a little quicker and smaller than the board's explosions.
const BurstLook kPieceBurst{"particle_petal", 0.5f, 0.3f, 0.6f, 0.2f, 0.4f};

engine::SpriteRenderer& AddSprite(GameObject& obj, const std::string& sprite, int order) {
    auto& r = obj.AddComponent<engine::SpriteRenderer>();
    r.sprite = sprite;
    r.sortingOrder = order;
    return r;
}

// The root holds the collider and the rules, a child holds the picture and its animator. The clips
// therefore scale and fade only the picture, and the touch area keeps its size.
GameObject& MakePiece(World& w) {
    GameObject& root = w.CreateObject("Item");
    root.tag = "Item";
    root.layer = engine::Layers::Item;
    // Round, so that a diagonal drag passes between the orthogonal neighbours.
    root.AddComponent<engine::CircleCollider2D>().radius = 0.6f;
    Item& item = root.AddComponent<Item>();
    // Built once per thread (their counts are never shared between threads): every piece
    // shows the same pictures.
    thread_local const std::shared_ptr<const PieceLooks> looks = [] {
        auto made = std::make_shared<PieceLooks>();
        for (int c = 0; c < kColours; ++c) {
            const std::string base = "piece_" + std::to_string(c);
            made->items.push_back(base);
            made->itemsAnimation.push_back(base + "_selected");
            made->stripedItems.push_back({base + "_striped_h", base + "_striped_v"});
            made->bombItems.push_back("bomb_" + std::to_string(c));
        }
        return made;
    }();
    item.looks = looks;
    GameObject& spriteObj = w.CreateObject("Sprite", &root);
    // No picture yet: the template knows no colour. The names to choose from are in the shared
    // looks.
    auto& renderer = AddSprite(spriteObj, "", kPieceOrder);
    auto& anim = spriteObj.AddComponent<engine::Animator>();
    AddPieceClips(anim);
    spriteObj.AddComponent<ItemAnimEvents>().item = &item;
    item.sprRenderer = &renderer;
    item.anim = &anim;
    return root;
}

// The picture is drawn at order 10 and its trail at 9, so the petals pass behind the flower. The
// trail does not play by itself; whoever sends the flower off starts it through the pointer.
GameObject& MakeFlower(World& w) {
    GameObject& root = w.CreateObject("Flower");
    auto& r = AddSprite(root, "flower", 10);
    r.size = {0.9f, 0.9f};
    Flower& flower = root.AddComponent<Flower>();
    flower.sprite = &r;
    GameObject& trailObj = w.CreateObject("Trail", &root);
    auto& trail = trailObj.AddComponent<engine::ParticleSystem>();
    trail.playOnAwake = false;
    trail.loop = true;
    trail.rateOverTime = 30;
    trail.startLifetimeMin = 0.3f;
    trail.startLifetimeMax = 0.6f;
    trail.startSpeedMin = 0.2f;
    trail.startSpeedMax = 0.8f;
    trail.startSizeMin = 0.15f;
    trail.startSizeMax = 0.3f;
    // Petals shrink to nothing over their life instead of vanishing at full size.
    trail.endSizeFactor = 0;
    trail.sprite = "particle_petal";
    trail.sortingOrder = 9;
    flower.trail = &trail;
    return root;
}

// Two arrows pointing away from the centre, made from one picture: the lower one is turned by 180
// degrees. Order 4 puts them above the piece at 2.
GameObject& MakeStripeDecoration(World& w) {
    GameObject& root = w.CreateObject("StripeEffect");
    for (int side = 0; side < 2; ++side) {
        GameObject& arrow = w.CreateObject(side == 0 ? "ArrowUp" : "ArrowDown", &root);
        arrow.transform().localPosition = {0, side == 0 ? 0.42f : -0.42f, -0.01f};
        arrow.transform().localRotation = side == 0 ? 0.0f : 180.0f;
        AddSprite(arrow, "stripe_arrow", 4).size = {0.45f, 0.45f};
    }
    return root;
}

GameObject& MakeStripesBeam(World& w) {
    GameObject& root = w.CreateObject("Stripes");
    auto& r = AddSprite(root, "stripe_beam", 7);
    r.size = {14, 0.9f};
    auto& anim = root.AddComponent<engine::Animator>();
    AnimationClip fade{"fade", 1};
    fade.SetCurve(AnimProperty::ColorA, AnimationCurve{{0, 1}, {1, 0}});
    // The beam opens quickly and then narrows while it fades. At a height of 0.9 it starts 0.27
    // high, is full at 0.15 s and ends at 0.54.
    fade.SetCurve(AnimProperty::LocalScaleY, AnimationCurve{{0, 0.3f}, {0.15f, 1}, {1, 0.6f}});
    anim.AddClip(std::move(fade));
    anim.defaultClip = "fade";
    return root;
}

GameObject& MakeLine(World& w) {
    GameObject& root = w.CreateObject("Line");
    root.AddComponent<Line>();
    return root;
}

// One dotted stretch of the chain. Order 5 draws it over the pieces; its end points are left to
// the user of the template.
GameObject& MakeLineSegment(World& w) {
    GameObject& seg = w.CreateObject("Segment");
    auto& r = seg.AddComponent<engine::LineRenderer>();
    r.sprite = "chain_dot";
    r.startWidth = r.endWidth = 0.28f;
    r.startColor = r.endColor = Color{1, 1, 0.85f, 0.9f};
    r.sortingOrder = 5;
    return seg;
}

}  // namespace

namespace {

// Builds the full set once; times are in seconds. An event at the end of a clip is what tells the
// piece that the clip is over, so a clip that is made longer or shorter needs its event moved too.
std::vector<std::shared_ptr<const AnimationClip>> BuildPieceClips() {
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    auto add = [&clips](AnimationClip clip) {
        clips.push_back(std::make_shared<const AnimationClip>(std::move(clip)));
    };

    AnimationClip appear{"appear", 0.3f};
    ScaleCurve(appear, AnimationCurve{{0, 0}, {0.2f, 1.15f}, {0.3f, 1}});
    // Holds alpha at 1 all through, so a picture that an earlier clip left faded is visible again.
    appear.SetCurve(AnimProperty::ColorA, AnimationCurve::Constant(0, 0.3f, 1));
    appear.AddEvent(0.3f, "SetAppeared");
    add(std::move(appear));

    AnimationClip destroy{"destroy", 0.3f};
    ScaleCurve(destroy, AnimationCurve{{0, 1}, {0.1f, 1.25f}, {0.3f, 0}});
    destroy.SetCurve(AnimProperty::ColorA, AnimationCurve{{0, 1}, {0.3f, 0}});
    // Fires at the moment when size and alpha have both reached 0, so nothing visible is cut off.
    destroy.AddEvent(0.3f, "SetAnimationDestroyingFinished");
    add(std::move(destroy));

    // The only clip that repeats. It starts and ends at scale 1, so the loop has no jump.
    AnimationClip idle{"Idle", 0.8f, true};
    ScaleCurve(idle, AnimationCurve{{0, 1}, {0.4f, 1.12f}, {0.8f, 1}});
    add(std::move(idle));

    // Puts the picture back to scale 1 and full alpha, because the repeating clip can be left at
    // any size up to 1.12.
    AnimationClip idleStop{"IdleStop", 0.1f};
    ScaleCurve(idleStop, AnimationCurve::Constant(0, 0.1f, 1));
    idleStop.SetCurve(AnimProperty::ColorA, AnimationCurve::Constant(0, 0.1f, 1));
    add(std::move(idleStop));

    // Two swells, at 0.15 s and 0.45 s, ending at the normal size.
    AnimationClip tip{"tip", 0.6f};
    ScaleCurve(tip, AnimationCurve{{0, 1}, {0.15f, 1.25f}, {0.3f, 1}, {0.45f, 1.25f}, {0.6f, 1}});
    add(std::move(tip));

    // The landing squash: wider and flatter at 0.08 s, then back to normal. The axes differ, so
    // ScaleCurve does not fit here.
    AnimationClip stop{"stop", 0.2f};
    stop.SetCurve(AnimProperty::LocalScaleX, AnimationCurve{{0, 1}, {0.08f, 1.12f}, {0.2f, 1}});
    stop.SetCurve(AnimProperty::LocalScaleY, AnimationCurve{{0, 1}, {0.08f, 0.85f}, {0.2f, 1}});
    add(std::move(stop));

    // Leaving quietly (the reshuffle): shrunk and faded within the first third of its
    // second, before the new piece of the cell grows in.
    AnimationClip disAppear{"disAppear", 1};
    ScaleCurve(disAppear, AnimationCurve{{0, 1}, {kShuffleHandover, 0.2f}, {1, 0.2f}});
    disAppear.SetCurve(AnimProperty::ColorA, AnimationCurve{{0, 1}, {kShuffleHandover, 0}, {1, 0}});
    add(std::move(disAppear));

    // Lasts 0.6 s: hidden for the first 0.3 while the old piece goes, then the same growth as in
    // "appear". Alpha jumps to 1 within 0.01 s, so the piece grows in solid and does not fade in.
    AnimationClip late{kAppearAfterShuffle, kShuffleHandover + 0.3f};
    ScaleCurve(late, AnimationCurve{{0, 0},
                                    {kShuffleHandover, 0},
                                    {kShuffleHandover + 0.2f, 1.15f},
                                    {kShuffleHandover + 0.3f, 1}});
    late.SetCurve(AnimProperty::ColorA, AnimationCurve{{0, 0},
                                                       {kShuffleHandover, 0},
                                                       {kShuffleHandover + 0.01f, 1},
                                                       {kShuffleHandover + 0.3f, 1}});
    late.AddEvent(kShuffleHandover + 0.3f, "SetAppeared");
    add(std::move(late));

    return clips;
}

}  // namespace

// Adds pointers to the shared clips, so a further piece costs no new curves.
void AddPieceClips(engine::Animator& anim) {
    // Built once per thread (their counts are never shared between threads): clips are
    // immutable and every piece plays the same ones.
    thread_local const std::vector<std::shared_ptr<const AnimationClip>> clips = BuildPieceClips();
    for (const auto& clip : clips) anim.AddClip(clip);
    anim.defaultClip = "appear";
}

void RegisterPieceTemplates(World& world) {
    engine::Resources& res = world.resources();
    res.RegisterTemplate("Prefabs/Item", [](World& w) -> GameObject& { return MakePiece(w); });
    res.RegisterTemplate("Prefabs/Flower", [](World& w) -> GameObject& { return MakeFlower(w); });
    res.RegisterTemplate("Prefabs/StripeEffect",
                         [](World& w) -> GameObject& { return MakeStripeDecoration(w); });
    res.RegisterTemplate("Prefabs/Effects/Stripes",
                         [](World& w) -> GameObject& { return MakeStripesBeam(w); });
    res.RegisterTemplate("Prefabs/Effects/Appearing", [](World& w) -> GameObject& {
        return MakeBurst(w, "Appearing", Color{1, 1, 0.8f}, 10, kPieceBurst);
    });
    for (int c = 0; c < kColours; ++c) {
        const std::string name = "ItemExpl" + std::to_string(c);
        // The name and number are captured by value, since the factory runs long after this loop
        // has ended.
        res.RegisterTemplate("Prefabs/Effects/" + name, [name, c](World& w) -> GameObject& {
            return MakeBurst(w, name, kTints[c], 12, kPieceBurst);
        });
    }
    res.RegisterTemplate("Prefabs/BombSelection", [](World& w) -> GameObject& {
        GameObject& marker = w.CreateObject("BombSelection");
        // Order 4, above the piece it marks (2) and above cages (3).
        AddSprite(marker, "bomb_selection", kPieceOrder + 2).size = {0.6f, 0.6f};
        return marker;
    });
    res.RegisterTemplate("Prefabs/arrow_ingredients", [](World& w) -> GameObject& {
        GameObject& arrow = w.CreateObject("arrow_ingredients");
        AddSprite(arrow, "arrow_ingredient", kPieceOrder + 2);
        return arrow;
    });
    res.RegisterTemplate("Prefabs/Line", [](World& w) -> GameObject& { return MakeLine(w); });
    res.RegisterTemplate("Prefabs/LineSegment",
                         [](World& w) -> GameObject& { return MakeLineSegment(w); });
}

}  // namespace bloom
