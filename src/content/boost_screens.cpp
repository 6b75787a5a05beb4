/*
 * Builds the buttons, popups and effect objects of the boosts, nearly all from one table, kBoosts.
 * MakeBoostButton turns a table entry into a round button with a BoostIcon; the in-level row adds
 * aiming marks to some of these and hands them to the LevelManager, while the level-start dialog
 * takes two plain ones. The shop and the explanation walk the whole table. The effects are
 * templates registered under string paths, and their clips carry events by name, so a renamed
 * path, event or operation has to change on both sides at once.
 */
#include "content/boost_screens.h"

#include <array>

#include "content/effects.h"
#include "content/game_content.h"
#include "content/ui_kit.h"
#include "engine/animation.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "rules/boost_animation.h"
#include "rules/boost_icon.h"
#include "rules/boost_shop.h"
#include "rules/counter.h"
#include "rules/rules_scene.h"

namespace bloom {

namespace {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::World;

// In canvas units. The row's width and the step between places both derive from these two: four
// places and three gaps make 4 * 140 + 3 * 36 = 668, and the step is 176.
constexpr float kButtonSize = 140;
constexpr float kButtonGap = 36;

// One boost as the screens present it. packs and prices run in parallel: packs[k] pieces of stock
// cost prices[k] gems.
struct BoostLook {
    BoostType type;
    const char* sprite;
    const char* name;
    const char* description;
    int unlockLevel;  // 0: never locked
    std::array<int, 2> packs;
    std::array<int, 2> prices;
};

// Counts and gem prices of the two packs of each boost, and where each unlocks on the map.
constexpr BoostLook kBoosts[] = {
    {BoostType::ExtraMoves,
     "boost_extra_moves",
     "Extra moves",
     "Five more moves.",
     0,
     {3, 5},
     {6, 9}},
    {BoostType::Stripes,
     "boost_stripes",
     "Stripes",
     "Two pieces turn striped when the level starts.",
     3,
     {3, 5},
     {8, 12}},
    {BoostType::ExtraTime,
     "boost_extra_time",
     "Extra time",
     "Thirty more seconds.",
     0,
     {3, 5},
     {6, 9}},
    {BoostType::Bomb,
     "boost_bomb",
     "Bomb",
     "Clears the cells around the one you tap.",
     10,
     {3, 5},
     {10, 15}},
    {BoostType::Colorful_bomb,
     "boost_colorful_bomb",
     "Colour mix",
     "A third of the pieces take one colour when the level starts.",
     6,
     {3, 5},
     {8, 12}},
    {BoostType::Shovel, "boost_shovel", "Shovel", "Digs out the cell you tap.", 14, {3, 5}, {5, 8}},
    {BoostType::Energy,
     "boost_energy",
     "Energy",
     "Clears the row and the column through the cell you tap.",
     18,
     {3, 5},
     {12, 18}},
};

// Indexes the table by the enum's value, without a search or a bounds check. The entries of
// kBoosts therefore have to stand in the order of BoostType's values, with none left out; an entry
// out of place would give a button another boost's picture and unlock level.
const BoostLook& LookOf(BoostType t) {
    return kBoosts[static_cast<std::size_t>(t)];
}

// A white label whose outline takes the colour `rim`; the colour AddLabel gives the text is
// overwritten.
engine::Text& MakeText(World& w, GameObject& parent, const char* name, const char* text, Vec2 size,
                       Vec2 at, int fontSize, Color rim) {
    GameObject& obj = w.CreateObject(name, &parent);
    AddRect(obj, size, at);
    engine::Text& t = AddLabel(obj, fontSize, text, rim);
    t.color = Color::White();
    return t;
}

// One boost button: its picture, the badge with the stock or the tick, the plus sign for an
// empty stock and, for boosts that unlock on the map, the lock.
BoostIcon& MakeBoostButton(World& w, GameObject& parent, const char* name, BoostType type, Vec2 at,
                           float size) {
    // Every measure below is a share of `size`, so the row's buttons (140) and the dialog's (170)
    // keep the same proportions.
    const BoostLook& look = LookOf(type);
    GameObject& b = w.CreateObject(name, &parent);
    AddRect(b, {size, size}, at);
    // The disc is the button's own picture (dimmed while another boost is armed); the
    // boost's picture sits on it.
    b.AddComponent<engine::Image>().sprite = "button_round";
    MakeImage(w, b, "Icon", look.sprite, {size * 0.8f, size * 0.8f});
    auto& button = b.AddComponent<engine::Button>();
    // The click goes to the button itself, which is where the BoostIcon added below sits.
    button.onClickOperation = "ActivateBoost";
    button.onClickTarget = &b;
    auto& icon = b.AddComponent<BoostIcon>();
    icon.type = type;
    icon.unlockLevelnum = look.unlockLevel;

    // The badge hangs a little over the lower right edge: for size 140 it is 58.8 wide and centred
    // 50.4 from the middle, so it reaches 79.8 where the disc ends at 70.
    const float badge = size * 0.42f;
    const Vec2 corner{size * 0.36f, -size * 0.36f};
    GameObject& indicator = w.CreateObject("Indicator", &b);
    AddRect(indicator, {badge, badge}, corner);
    // The green disc "Count" holds the number, also named "Count", and the tick, so hiding the
    // disc hides both. "Plus" is its sibling and can show while the disc is hidden.
    GameObject& count = MakeImage(w, indicator, "Count", "button_round", {badge, badge});
    count.GetComponent<engine::Image>()->color = Color{0.35f, 0.75f, 0.3f, 1};
    MakeText(w, count, "Count", "0", {badge, badge}, {0, 2}, static_cast<int>(badge * 0.6f),
             kButtonRim);
    MakeImage(w, count, "Check", "tick", {badge * 0.9f, badge * 0.9f}).SetActive(false);
    MakeImage(w, indicator, "Plus", "icon_plus", {badge, badge}).SetActive(false);
    // Boosts with level 0 get no lock object and their lockImage is not assigned here, so code
    // that uses lockImage has to allow for that.
    if (look.unlockLevel > 0) {
        GameObject& lock = MakeImage(w, b, "Lock", "map_node_locked", {size * 0.8f, size * 0.8f});
        lock.SetActive(false);
        icon.lockImage = &lock;
    }
    return icon;
}

// `peak` is the scale the picture ends at, and the curves set the scale itself rather than
// multiply it. With peak 3 and length 0.6 it starts at 0.9, overshoots to 3.45 at 0.3 s and
// settles at 3; it stays opaque until 0.48 s and is gone at 0.6 s.
AnimationClip GrowAndFade(const char* name, float peak, float length) {
    AnimationClip clip{name, length};
    const AnimationCurve grow{{0, 0.3f * peak}, {length * 0.5f, 1.15f * peak}, {length, peak}};
    clip.SetCurve(AnimProperty::LocalScaleX, grow);
    clip.SetCurve(AnimProperty::LocalScaleY, grow);
    clip.SetCurve(AnimProperty::ColorA, AnimationCurve{{0, 1}, {length * 0.8f, 1}, {length, 0}});
    return clip;
}

// An aimed boost's effect: its picture grows over the cell, flashes and acts at its end.
GameObject& MakeAimedEffect(World& w, const char* name, const char* sprite, float scale) {
    GameObject& fx = w.CreateObject(name);
    AddSprite(fx, sprite, 5);
    fx.transform().localScale = {scale, scale, 1};
    auto& anim = fx.AddComponent<engine::Animator>();
    AnimationClip clip = GrowAndFade("use", scale, 0.6f);
    // The times belong to the clip length of 0.6 above: 0.3 is the moment of the overshoot and 0.6
    // the end of the fade. If the length changes, both have to move with it.
    clip.AddEvent(0.3f, "ShowEffect");
    clip.AddEvent(0.6f, "OnFinished");
    anim.AddClip(std::move(clip));
    anim.defaultClip = "use";
    fx.AddComponent<BoostAnimation>();
    return fx;
}

}  // namespace

// The makers capture nothing and build in the world they are handed, so a template keeps no
// reference to `world`.
void RegisterBoostTemplates(World& world) {
    engine::Resources& res = world.resources();
    res.RegisterTemplate("Prefabs/Effects/bomb", [](World& w) -> GameObject& {
        return MakeAimedEffect(w, "bomb", "boost_bomb", 3);
    });
    res.RegisterTemplate("Prefabs/Effects/shovel", [](World& w) -> GameObject& {
        return MakeAimedEffect(w, "shovel", "boost_shovel", 1.8f);
    });
    res.RegisterTemplate("Prefabs/Effects/energy", [](World& w) -> GameObject& {
        return MakeAimedEffect(w, "energy", "boost_energy", 2.2f);
    });
    res.RegisterTemplate("Prefabs/Effects/Firework", [](World& w) -> GameObject& {
        return MakeBurst(w, "Firework", Color{1, 0.9f, 0.5f}, 24);
    });
    res.RegisterTemplate("Prefabs/Effects/boom", [](World& w) -> GameObject& {
        return MakeBurst(w, "boom", Color{1, 0.8f, 0.4f}, 40);
    });
    // A steady glow: it has no clip and no component that would end it, so whoever creates it also
    // has to remove it.
    res.RegisterTemplate("Prefabs/Effects/bomb_selection", [](World& w) -> GameObject& {
        GameObject& glow = w.CreateObject("bomb_selection");
        AddSprite(glow, "bomb_selection", 6);
        glow.transform().localScale = {6, 6, 1};
        return glow;
    });
    res.RegisterTemplate("Prefabs/Effects/colorful_mix", [](World& w) -> GameObject& {
        // Appears, recolours the pieces at its action point, bursts, and starts play.
        GameObject& fx = w.CreateObject("colorful_mix");
        AddSprite(fx, "boost_colorful_bomb", 7);
        auto& anim = fx.AddComponent<engine::Animator>();
        // Here the scale goes from 1.2 through 4.6 at 0.8 s to 4. The recolouring at 0.5 s falls
        // while the picture still grows, the burst at 1.3 s just after the fade begins (0.8 * 1.6
        // = 1.28), and "End" on the last moment of the clip.
        AnimationClip clip = GrowAndFade("mix", 4, 1.6f);
        clip.AddEvent(0, "OnAppear");
        clip.AddEvent(0.5f, "ColorReplace");
        clip.AddEvent(1.3f, "Explode");
        clip.AddEvent(1.6f, "End");
        anim.AddClip(std::move(clip));
        anim.defaultClip = "mix";
        fx.AddComponent<ColorfulMix>();
        return fx;
    });
}

// Works in two passes: the first makes the buttons, the second links them to each other. Only then
// are they handed to the controller.
void BuildBoostRow(World& w, LevelManager& lm, GameObject& levelCanvas) {
    // A row under the board, fixed to the bottom edge; shown once a level is prepared.
    GameObject& row = w.CreateObject("Boosts", &levelCanvas);
    auto& rect = AddRect(row, {4 * kButtonSize + 3 * kButtonGap, kButtonSize + 20}, {0, 14});
    // Anchors and pivot at the bottom centre make the offset {0, 14} mean 14 units above the
    // canvas's lower edge, whatever the screen's height.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0};
    GameObject& hint = w.CreateObject("BoostHint", &row);
    AddRect(hint, {900, 70}, {0, kButtonSize + 10});
    // One line of text serves the whole row: each icon's describeText points at it.
    engine::Text& hintText = AddLabel(hint, 44, "", kRibbonRim);
    hintText.color = Color::White();

    // The order carries meaning: the first two entries land on the same place, and each later one
    // moves a place to the right. Stripes and Colorful_bomb are absent because the level-start
    // dialog offers them.
    constexpr BoostType kOrder[] = {BoostType::ExtraMoves, BoostType::ExtraTime, BoostType::Bomb,
                                    BoostType::Shovel, BoostType::Energy};
    const float step = kButtonSize + kButtonGap;
    std::vector<engine::Ref<GameObject>> buttons;
    for (std::size_t i = 0; i < std::size(kOrder); ++i) {
        // The two limit boosts share the first place: one of them shows per level.
        const float slot = i < 2 ? 0.0f : static_cast<float>(i - 1);
        // Places are centred on the row: ExtraMoves and ExtraTime both at -264, then Bomb at -88,
        // Shovel at 88 and Energy at 264. A further entry would need a wider row and a new start
        // than -1.5 steps.
        const Vec2 at{-1.5f * step + slot * step, 0};
        BoostIcon& icon = MakeBoostButton(w, row, ToString(kOrder[i]), kOrder[i], at, kButtonSize);
        buttons.emplace_back(&icon.gameObject());
        icon.describeText = &hintText;
        // Only aimed boosts get the glow and the arrow. Both start hidden, and for the other
        // boosts tuteImage and arrowImage are not assigned here.
        if (BoostIcon::IsAimed(kOrder[i])) {
            GameObject& glow = MakeImage(w, icon.gameObject(), "Tute", "bomb_selection",
                                         {kButtonSize * 1.4f, kButtonSize * 1.4f});
            glow.SetActive(false);
            icon.tuteImage = &glow;
            GameObject& arrow = MakeImage(w, icon.gameObject(), "Arrow", "stripe_arrow", {90, 90},
                                          {0, kButtonSize * 0.95f});
            arrow.transform().localRotation = 180;
            arrow.SetActive(false);
            icon.arrowImage = &arrow;
        }
    }
    // Needs the finished list, since a button made early must also know the later ones. Each icon
    // receives the other four, including the one that shares its place, and never itself.
    for (const auto& b : buttons) {
        BoostIcon* icon = b->GetComponent<BoostIcon>();
        for (const auto& other : buttons)
            if (other != b) icon->boostItemsblock.push_back(other);
    }
    lm.InGameBoosts = buttons;
    lm.boostsRow = &row;
    // A BoostIcon with no button, picture or badge, on the controller's own object; its type and
    // unlock level keep their defaults.
    lm.emptyBoostIcon = &lm.gameObject().AddComponent<BoostIcon>();
    row.SetActive(false);
}

// At 110 to each side and 170 wide, the buttons leave 50 units between them. Unlike the row's
// buttons they get no hint text, no aiming marks and no list of others to block.
void AddPreGameBoosts(World& w, GameObject& card, float y) {
    MakeBoostButton(w, card, "Boost1", BoostType::Stripes, {-110, y}, 170);
    MakeBoostButton(w, card, "Boost2", BoostType::Colorful_bomb, {110, y}, 170);
}

// The shop is a single panel for every boost: its picture, description, counts and prices are
// created empty. The explanation is fixed text, written out here once.
void BuildBoostPopups(World& w, GameObject& global) {
    GameObject& shop = MakePopup(w, global, "BoostShop", 1060, "Boosts");
    GameObject& card = CardOf(shop);
    auto& panel = shop.AddComponent<BoostShop>();
    // Products go in by table order, so a product's index equals its BoostType value, just as in
    // LookOf.
    for (const BoostLook& look : kBoosts)
        panel.boostProducts.push_back({look.sprite, look.description, look.packs, look.prices});
    GameObject& picture = MakeImage(w, card, "Icon", "", {200, 200}, {0, 270});
    panel.icon = picture.GetComponent<engine::Image>();
    panel.description =
        MakeBody(w, card, "Description", "", {720, 140}, {0, 110}, 44).GetComponent<engine::Text>();
    for (int k = 0; k < 2; ++k) {
        const std::string name = "BuyBoost" + std::to_string(k + 1);
        GameObject& offer = w.CreateObject(name.c_str(), &card);
        AddRect(offer, {340, 170}, {k == 0 ? -190.0f : 190.0f, -70});
        offer.AddComponent<engine::Image>().sprite = "button";
        auto& buy = offer.AddComponent<engine::Button>();
        buy.onClickOperation = "BuyBoost";
        buy.onClickTarget = &shop;
        // The argument counts from 1, like the offer's name, while packs and prices count from 0:
        // "BuyBoost1" sends "1" and stands for packs[0].
        buy.onClickArgs = {std::to_string(k + 1)};
        MakeText(w, offer, "Count", "", {300, 70}, {0, 34}, 54, kButtonRim);
        MakeText(w, offer, "Price", "", {160, 64}, {-30, -34}, 48, kButtonRim);
        MakeImage(w, offer, "Gem", "icon_gem", {60, 60}, {70, -34});
    }
    // The balance, and what to do when it is short.
    GameObject& gems = w.CreateObject("Balance", &card);
    AddRect(gems, {300, 80}, {0, -220});
    MakeImage(w, gems, "Gem", "icon_gem", {70, 70}, {-70, 0});
    MakeBody(w, gems, "Gems", "", {160, 80}, {40, 0}, 54).AddComponent<Counter_>();
    GameObject& note = MakeBody(w, card, "NotEnough", "Not enough gems", {720, 70}, {0, -300}, 46);
    note.SetActive(false);
    // Sent to the shop popup itself, the same operation the video buttons of the other panels use.
    MakeButton(w, card, "Video", shop, "ShowAds", {0, -400}, "Free gems");
    AddCloseButton(w, shop);

    GameObject& info = MakePopup(w, global, "BoostInfo", 1240, "Boosts");
    GameObject& list = CardOf(info);
    float y = 380;
    for (const BoostLook& look : kBoosts) {
        GameObject& line = w.CreateObject(std::string("Line") + ToString(look.type), &list);
        AddRect(line, {740, 120}, {0, y});
        MakeImage(w, line, "Icon", look.sprite, {100, 100}, {-310, 0});
        GameObject& name = MakeBody(w, line, "Name", look.name, {560, 50}, {60, 28}, 40);
        // Left alignment gives names and descriptions of any length one common left edge, at 60 -
        // 280 = -220, clear of the picture that ends at -260.
        name.GetComponent<engine::Text>()->alignment = engine::TextAnchor::MiddleLeft;
        GameObject& text = MakeBody(w, line, "Text", look.description, {560, 70}, {60, -26}, 30);
        text.GetComponent<engine::Text>()->alignment = engine::TextAnchor::MiddleLeft;
        y -= 122;
    }
    AddCloseButton(w, info);
}

}  // namespace bloom
