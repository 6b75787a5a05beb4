#include "rules/rules_scene.h"

#include "engine/particles.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "rules/animator_helper.h"
#include "rules/counter.h"
#include "rules/progress_bar_script.h"
#include "rules/target_gui.h"
#include "rules/tips_manager.h"

namespace bloom {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::World;

constexpr float kWorldTextScale = 0.01f;  // canvas units to world units on floating labels
constexpr float kIconSize = 150;
constexpr int kKeepPlayingCost = 12;

/// Hides its object a while after it was shown (the no-moves notice).
class AutoHide : public engine::Component {
  public:
    float after = 1.5f;

  protected:
    void OnEnable() override { StartCoroutine(HideLater(), "HideLater"); }

  private:
    engine::Routine HideLater() {
        co_await engine::Seconds(after);
        gameObject().SetActive(false);
    }
};

engine::RectTransform& AddRect(GameObject& obj, Vec2 size, Vec2 at = {}) {
    auto& r = obj.AddComponent<engine::RectTransform>();
    r.sizeDelta = size;
    r.anchoredPosition = at;
    return r;
}

GameObject& MakeImage(World& w, GameObject& parent, const char* name, const char* sprite, Vec2 size,
                      Vec2 at = {}) {
    GameObject& obj = w.CreateObject(name, &parent);
    AddRect(obj, size, at);
    auto& image = obj.AddComponent<engine::Image>();
    image.sprite = sprite;
    image.raycastTarget = false;
    return obj;
}

engine::Text& AddText(GameObject& obj, int size, const char* text = "") {
    auto& t = obj.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = size;
    t.outline = true;
    t.outlineColor = Color{0.3f, 0.15f, 0.05f, 1};
    t.raycastTarget = false;
    return t;
}

// A label that writes what its name stands for.
GameObject& MakeCounter(World& w, GameObject& parent, const char* name, Vec2 size, Vec2 at,
                        int fontSize) {
    GameObject& obj = w.CreateObject(name, &parent);
    AddRect(obj, size, at);
    AddText(obj, fontSize);
    obj.AddComponent<Counter_>();
    return obj;
}

// A goal holder of the top panel: picture, count label named for what it counts, tick.
GameObject& MakeGoalHolder(World& w, GameObject& parent, const char* name, const char* sprite,
                           const char* label) {
    GameObject& holder = w.CreateObject(name, &parent);
    AddRect(holder, {kIconSize, kIconSize});
    GameObject& image = MakeImage(w, holder, "Image", sprite, {110, 110}, {0, 20});
    GameObject& text = MakeCounter(w, holder, label, {200, 60}, {0, -60}, 40);
    GameObject& check = MakeImage(w, holder, "Check", "tick", {70, 70}, {0, -55});
    check.SetActive(false);
    auto& gui = holder.AddComponent<TargetGUI>();
    gui.image = image.GetComponent<engine::Image>();
    gui.text = &text;
    gui.check = &check;
    holder.SetActive(false);
    return holder;
}

GameObject& MakeCollectIcon(World& w) {
    GameObject& icon = w.CreateObject("CollectGUIObj");
    icon.layer = engine::Layers::UI;
    AddRect(icon, {kIconSize, kIconSize});
    MakeImage(w, icon, "BigBack", "panel", {180, 180}).SetActive(false);
    MakeImage(w, icon, "InGameBoard", "button_round", {140, 140});
    MakeImage(w, icon, "Small", "button_round", {90, 90}).SetActive(false);
    MakeImage(w, icon, "Image", "", {100, 100}, {0, 15});
    MakeCounter(w, icon, "CountIngr", {200, 60}, {0, -60}, 38);
    MakeCounter(w, icon, "CountIngrForMenu", {200, 60}, {0, -70}, 44).SetActive(false);
    MakeImage(w, icon, "Check", "tick", {70, 70}, {0, -55}).SetActive(false);
    icon.AddComponent<TargetGUI>();  // wires its parts by name when it wakes
    return icon;
}

// A floating label in the world: a world-space canvas scaled from canvas units.
GameObject& MakeWorldLabel(World& w, const char* name, Vec2 size, int fontSize, int order) {
    GameObject& root = w.CreateObject(name);
    root.transform().localScale = {kWorldTextScale, kWorldTextScale, 1};
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas.sortingOrder = order;
    AddRect(root, size);
    GameObject& text = w.CreateObject("Text", &root);
    text.AddComponent<engine::RectTransform>().Stretch();
    AddText(text, fontSize).color = Color::White();
    return root;
}

void BuildTopPanel(World& w, LevelManager& lm, GameObject& canvas) {
    GameObject& panel = w.CreateObject("TopPanel", &canvas);
    auto& rect = AddRect(panel, {1080, 330});
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    rect.pivot = {0.5f, 1};
    panel.AddComponent<engine::Image>().sprite = "panel";

    MakeCounter(w, panel, "Limit", {220, 100}, {-400, -80}, 64);
    MakeCounter(w, panel, "Score", {300, 70}, {-380, -190}, 46);

    GameObject& bar = w.CreateObject("ProgressBar", &panel);
    AddRect(bar, {ProgressBarScript::kBarWidth, 44}, {100, -270});
    MakeImage(w, bar, "Fill", "bar_fill", {ProgressBarScript::kBarWidth, 44});
    GameObject& sliderObj =
        MakeImage(w, bar, "Slider", "bar_back", {ProgressBarScript::kBarWidth, 44});
    auto* slider = sliderObj.GetComponent<engine::Image>();
    slider->type = engine::Image::Type::Filled;
    slider->fillMethod = engine::Image::FillMethod::Horizontal;
    slider->fillOrigin = 1;  // the unearned part sits at the right end
    auto& script = bar.AddComponent<ProgressBarScript>();
    script.slider = slider;
    const float markerX[3] = {-90, 90, ProgressBarScript::kBarWidth / 2};
    engine::Ref<GameObject>* marks[3] = {&lm.star1Anim, &lm.star2Anim, &lm.star3Anim};
    for (int k = 0; k < 3; ++k) {
        const std::string name = "Star" + std::to_string(k + 1);
        GameObject& marker =
            MakeImage(w, bar, name.c_str(), "star_empty", {60, 60}, {markerX[k], 0});
        // The first child is the "reached" mark.
        GameObject& reached = MakeImage(w, marker, "Reached", "star", {60, 60});
        reached.SetActive(false);
        script.stars[static_cast<size_t>(k)] = &marker;
        *marks[k] = &reached;
    }

    GameObject& goals = w.CreateObject("Goals", &panel);
    AddRect(goals, {560, 180}, {100, -120});
    GameObject& ingr = w.CreateObject("TargetIngr", &goals);
    AddRect(ingr, {kIconSize, kIconSize});
    ingr.SetActive(false);
    lm.ingrObject = &ingr;
    lm.blocksObject = &MakeGoalHolder(w, goals, "BlocksGoal", "block_1", "TargetBlocks");
    lm.cageTargetObject = &MakeGoalHolder(w, goals, "CagesGoal", "cage", "TargetCages");
    lm.bombTargetObject = &MakeGoalHolder(w, goals, "BombsGoal", "bomb", "TargetBombs");
    lm.scoreTargetObject = &MakeGoalHolder(w, goals, "ScoreGoal", "star", "CountStar");
}

void BuildNotices(World& w, GameObject& canvas) {
    GameObject& banner = MakeImage(w, canvas, "PreCompleteBanner", "banner", {900, 260});
    AddText(w.CreateObject("Text", &banner), 80, "Level complete!")
        .gameObject()
        .AddComponent<engine::RectTransform>()
        .Stretch();
    banner.SetActive(false);

    GameObject& notice = MakeImage(w, canvas, "NoMoreMatches", "banner", {900, 260});
    AddText(w.CreateObject("Text", &notice), 70, "No more matches")
        .gameObject()
        .AddComponent<engine::RectTransform>()
        .Stretch();
    notice.AddComponent<AutoHide>();
    notice.SetActive(false);
}

void BuildKeepPlaying(World& w, GameObject& global) {
    engine::Transform* card = global.transform().Find("MenuFailed/Image");
    if (!card) return;
    GameObject& panel = card->parent()->gameObject();
    GameObject& button = w.CreateObject("BuyFailed", &card->gameObject());
    AddRect(button, {420, 130}, {0, 80});
    button.AddComponent<engine::Image>().sprite = "button";
    auto& b = button.AddComponent<engine::Button>();
    b.onClickOperation = "BuyFailed";
    b.onClickTarget = &panel;
    MakeCounter(w, button, "LabelKeepPlay", {400, 120}, {}, 48);
}

}  // namespace

void RegisterRulesTemplates(World& world) {
    engine::Resources& res = world.resources();
    res.RegisterTemplate("Prefabs/CollectGUIObj",
                         [](World& w) -> GameObject& { return MakeCollectIcon(w); });
    res.RegisterTemplate("Prefabs/PopupScore", [](World& w) -> GameObject& {
        GameObject& popup = w.CreateObject("PopupScore");
        AddRect(popup, {160, 70});
        GameObject& text = w.CreateObject("Text", &popup);
        text.AddComponent<engine::RectTransform>().Stretch();
        AddText(text, 56).color = Color::White();
        return popup;
    });
    res.RegisterTemplate("Prefabs/BombTimerText", [](World& w) -> GameObject& {
        return MakeWorldLabel(w, "BombTimerText", {90, 70}, 56, 6);
    });
    res.RegisterTemplate("Prefabs/Effects/WickBurning", [](World& w) -> GameObject& {
        GameObject& wick = w.CreateObject("WickBurning");
        auto& sparks = wick.AddComponent<engine::ParticleSystem>();
        sparks.sprite = "particle_petal";
        sparks.loop = true;
        sparks.rateOverTime = 20;
        sparks.startLifetimeMin = 0.2f;
        sparks.startLifetimeMax = 0.4f;
        sparks.startSpeedMin = 1;
        sparks.startSpeedMax = 2;
        sparks.startSizeMin = 0.5f;
        sparks.startSizeMax = 0.9f;
        sparks.endSizeFactor = 0;
        sparks.startColor = Color{1, 0.8f, 0.3f, 1};
        sparks.endColor = Color{1, 0.3f, 0.1f, 0};
        sparks.sortingOrder = 5;
        return wick;
    });
}

void BuildRulesScene(World& w, LevelManager& lm, GameObject& levelCanvas, GameObject& global) {
    BuildTopPanel(w, lm, levelCanvas);
    BuildNotices(w, levelCanvas);
    BuildKeepPlaying(w, global);

    // Score popups float over the board in world space.
    GameObject& scores = w.CreateObject("CanvasScore");
    scores.transform().localScale = {kWorldTextScale, kWorldTextScale, 1};
    auto& canvas = scores.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas.sortingOrder = 8;

    w.CreateObject("TipsManager").AddComponent<TipsManager>();
    w.CreateObject("AnimatorHelper").AddComponent<AnimatorHelper>();

    lm.scoresColors = {{1, 0.55f, 0.5f},  {0.6f, 0.95f, 0.5f}, {0.55f, 0.75f, 1},
                       {1, 0.92f, 0.45f}, {0.85f, 0.6f, 1},    {1, 0.72f, 0.4f}};
    lm.scoresColorsOutline = {{0.5f, 0.1f, 0.1f},   {0.1f, 0.35f, 0.1f}, {0.1f, 0.2f, 0.5f},
                              {0.5f, 0.35f, 0.05f}, {0.3f, 0.1f, 0.45f}, {0.5f, 0.25f, 0.05f}};
    if (lm.FailedCost <= 0) lm.FailedCost = kKeepPlayingCost;
}

}  // namespace bloom
