#include "rules/rules_scene.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/particles.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "rules/animator_helper.h"
#include "rules/counter.h"
#include "rules/progress_bar_script.h"
#include "rules/screen_layout.h"
#include "rules/target_gui.h"
#include "rules/tips_manager.h"
#include "rules/ui_parts.h"

namespace bloom {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::World;

constexpr float kWorldTextScale = 0.01f;  // canvas units to world units on floating labels
constexpr float kIconSize = 150;
constexpr int kKeepPlayingCost = 12;

// The top panel: a strip along the top edge, short enough to stay clear of a 9-row board
// on a 3:4 screen (the tightest fit), with the limit on the left, the score bar in the
// middle and the goals on the right.
constexpr float kPanelHeight = 224;
constexpr float kPanelMargin = 8;
constexpr float kLimitWidth = 214;
constexpr float kGoalsWidth = 290;
constexpr float kMinBarWidth = 360;
constexpr float kInset = 26;  // from the panel's edges to its parts
constexpr float kGap = 16;    // between the parts
constexpr float kBarHeight = 40;
constexpr float kStarSize = 76;

const Color kInk{0.42f, 0.24f, 0.1f, 1};       // captions on the cream panel
const Color kOutline{0.36f, 0.18f, 0.05f, 1};  // white labels' rim

/// Shares the top panel's width between the score bar and the goals: the goal strip gets
/// the room it needs as long as the bar keeps `minBarWidth`; what still does not fit
/// shrinks (FitInParent).
class TopPanelLayout : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> scoreBox, goals, strip;
    float left = 0;  // taken by the limit on the left, margins included
    float margin = 0;
    float gap = 0;
    float minGoalsWidth = 0, minBarWidth = 0;

  protected:
    void LateUpdate() override {
        auto* own = GetComponent<engine::RectTransform>();
        if (!own || !scoreBox || !goals) return;
        float need = minGoalsWidth;
        if (strip && strip->gameObject().activeSelf()) need = std::max(need, strip->sizeDelta.x);
        // The panel's width is worked out again only when something it comes from changed.
        if (panelInputs_.Changed(own->gameObject())) panelWidth_ = own->size().x;
        const float room = panelWidth_ - left - margin - gap - minBarWidth;
        const float width = std::max(minGoalsWidth, std::min(need, room));
        goals->sizeDelta.x = width;
        const float right = width + margin + gap;
        scoreBox->sizeDelta.x = -(left + right);
        scoreBox->anchoredPosition.x = (left - right) / 2;
    }

  private:
    RectInputs panelInputs_;
    float panelWidth_ = 0;
};

/// The caption over the limit: "TIME" or "MOVES".
class MovesLabel : public engine::Component {
  protected:
    void OnEnable() override {
        const LevelManager* lm = LevelManager::THIS;
        auto* text = GetComponent<engine::Text>();
        if (lm && text) text->text = lm->limitType == LIMIT::TIME ? "TIME" : "MOVES";
    }
};

/// The limit's picture: [0] for moves, [1] for time.
class MovesTime : public engine::Component {
  public:
    std::array<std::string, 2> sprites{"icon_moves", "icon_time"};

  protected:
    void OnEnable() override { StartCoroutine(Show(), "Show"); }

  private:
    engine::Routine Show() {
        co_await engine::NextFrame();  // the level's limit is read by then
        const LevelManager* lm = LevelManager::THIS;
        if (auto* image = GetComponent<engine::Image>(); image && lm)
            image->sprite = sprites[lm->limitType == LIMIT::TIME ? 1 : 0];
    }
};

engine::Text& AddText(GameObject& obj, int size, const char* text = "") {
    auto& t = obj.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = size;
    t.outline = true;
    t.outlineColor = kOutline;
    t.outlineWidth = 3;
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

// The goal icon's parts, shared by the in-level holders and the strip's template: a soft
// disc behind the picture, the count under it and the tick in the count's place.
void AddGoalParts(World& w, GameObject& icon, const char* sprite, const char* label) {
    GameObject& back = MakeImage(w, icon, "InGameBoard", "button_round", {124, 124}, {0, 14});
    back.GetComponent<engine::Image>()->color = Color{1, 0.92f, 0.75f, 0.55f};
    MakeImage(w, icon, "Image", sprite, {100, 100}, {0, 14});
    MakeCounter(w, icon, label, {220, 56}, {0, -56}, 40);
    MakeImage(w, icon, "Check", "tick", {64, 64}, {34, -40}).SetActive(false);
}

// A goal holder of the top panel: picture, count label named for what it counts, tick.
GameObject& MakeGoalHolder(World& w, GameObject& parent, const char* name, const char* sprite,
                           const char* label) {
    GameObject& holder = w.CreateObject(name, &parent);
    AddRect(holder, {kIconSize, kIconSize});
    AddGoalParts(w, holder, sprite, label);
    auto& gui = holder.AddComponent<TargetGUI>();  // wires its other parts by name
    gui.text = &holder.transform().Find(label)->gameObject();
    holder.SetActive(false);
    return holder;
}

GameObject& MakeCollectIcon(World& w) {
    GameObject& icon = w.CreateObject("CollectGUIObj");
    icon.layer = engine::Layers::UI;
    AddRect(icon, {kIconSize, kIconSize});
    MakeImage(w, icon, "BigBack", "button_round", {150, 150}, {0, 14}).SetActive(false);
    MakeImage(w, icon, "Small", "button_round", {90, 90}).SetActive(false);
    AddGoalParts(w, icon, "", "CountIngr");
    // In a dialog the amount asked for sits under the picture.
    MakeCounter(w, icon, "CountIngrForMenu", {220, 60}, {0, -62}, 46).SetActive(false);
    icon.AddComponent<TargetGUI>();  // wires its parts by name when it wakes
    return icon;
}

// A floating label in the world for a piece: the piece places the root at a fixed offset
// at scale 1 and writes into the first child, a world-space canvas scaled from canvas units.
// `at` is where the label's centre sits in the piece's units.
GameObject& MakePieceLabel(World& w, const char* name, Vec2 size, int fontSize, int order,
                           Vec2 at) {
    constexpr Vec2 kPlacedAt{1.5f, -0.8f};  // where the piece puts the root
    GameObject& root = w.CreateObject(name);
    GameObject& text = w.CreateObject("Text", &root);
    text.transform().localPosition = {at.x - kPlacedAt.x, at.y - kPlacedAt.y, -0.01f};
    text.transform().localScale = {kWorldTextScale, kWorldTextScale, 1};
    auto& canvas = text.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas.sortingOrder = order;
    AddRect(text, size);
    AddText(text, fontSize).color = Color::White();
    return root;
}

// Left: the limit's picture and caption over the number left.
void BuildLimitBox(World& w, GameObject& panel) {
    GameObject& box = w.CreateObject("LimitBox", &panel);
    auto& rect = AddRect(box, {kLimitWidth, kPanelHeight - 40}, {kInset, 0});
    Pin(rect, {0, 0.5f});
    GameObject& icon = MakeImage(w, box, "MovesTime", "icon_moves", {52, 52}, {-72, 58});
    icon.AddComponent<MovesTime>();
    GameObject& caption = w.CreateObject("MovesLabel", &box);
    AddRect(caption, {150, 50}, {31, 58});
    engine::Text& text = AddText(caption, 30, "MOVES");
    text.outline = false;
    text.color = kInk;
    text.alignment = engine::TextAnchor::MiddleLeft;
    caption.AddComponent<MovesLabel>();
    MakeCounter(w, box, "Limit", {kLimitWidth, 110}, {0, -22}, 72);
}

// Middle: the score bar with its star marks, the score under it.
engine::RectTransform& BuildScoreBox(World& w, LevelManager& lm, GameObject& panel) {
    GameObject& box = w.CreateObject("ScoreBox", &panel);
    auto& rect = box.AddComponent<engine::RectTransform>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta.y = -40;  // across: TopPanelLayout

    // The bar is laid out at its own width and shrunk to the room there is.
    const float barWidth = ProgressBarScript::kBarWidth;
    GameObject& bar = w.CreateObject("ProgressBar", &box);
    AddRect(bar, {barWidth + kStarSize, kPanelHeight - 40});
    bar.AddComponent<FitInParent>();
    GameObject& back = MakeImage(w, bar, "Fill", "bar_fill", {barWidth, kBarHeight}, {0, 30});
    back.GetComponent<engine::Image>()->preserveAspect = false;
    GameObject& sliderObj = MakeImage(w, back, "Slider", "bar_back", {barWidth, kBarHeight});
    auto* slider = sliderObj.GetComponent<engine::Image>();
    slider->preserveAspect = false;
    slider->type = engine::Image::Type::Filled;
    slider->fillMethod = engine::Image::FillMethod::Horizontal;
    slider->fillOrigin = 1;  // the unearned part sits at the right end
    auto& script = bar.AddComponent<ProgressBarScript>();
    script.slider = slider;
    const float markerX[3] = {-90, 90, barWidth / 2};
    engine::Ref<GameObject>* marks[3] = {&lm.star1Anim, &lm.star2Anim, &lm.star3Anim};
    for (int k = 0; k < 3; ++k) {
        const std::string name = "Star" + std::to_string(k + 1);
        GameObject& marker =
            MakeImage(w, back, name.c_str(), "star_empty", {kStarSize, kStarSize}, {markerX[k], 4});
        // The first child is the "reached" mark.
        GameObject& reached = MakeImage(w, marker, "Reached", "star", {kStarSize, kStarSize});
        reached.SetActive(false);
        script.stars[static_cast<size_t>(k)] = &marker;
        *marks[k] = &reached;
    }
    MakeCounter(w, bar, "Score", {barWidth, 70}, {0, -46}, 58);
    return rect;
}

// Right: the goal holders, one shown per level.
engine::RectTransform& BuildGoalsBox(World& w, LevelManager& lm, GameObject& panel) {
    GameObject& goals = w.CreateObject("Goals", &panel);
    auto& rect = AddRect(goals, {kGoalsWidth, kPanelHeight - 44}, {-kInset, 0});
    Pin(rect, {1, 0.5f});
    GameObject& ingr = w.CreateObject("TargetIngr", &goals);
    AddRect(ingr, {kIconSize, kIconSize});
    ingr.AddComponent<FitInParent>();
    ingr.SetActive(false);
    lm.ingrObject = &ingr;
    lm.blocksObject = &MakeGoalHolder(w, goals, "BlocksGoal", "block_1", "TargetBlocks");
    lm.cageTargetObject = &MakeGoalHolder(w, goals, "CagesGoal", "cage", "TargetCages");
    lm.bombTargetObject = &MakeGoalHolder(w, goals, "BombsGoal", "bomb", "TargetBombs");
    lm.scoreTargetObject = &MakeGoalHolder(w, goals, "ScoreGoal", "star", "CountStar");
    return rect;
}

void BuildTopPanel(World& w, LevelManager& lm, GameObject& canvas) {
    GameObject& panel = w.CreateObject("TopPanel", &canvas);
    auto& rect = panel.AddComponent<engine::RectTransform>();
    rect.anchorMin = {0, 1};
    rect.anchorMax = {1, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {-2 * kPanelMargin, kPanelHeight};
    rect.anchoredPosition = {0, -kPanelMargin};
    AddPanelFrame(w, panel, 34);
    BuildLimitBox(w, panel);
    auto& layout = panel.AddComponent<TopPanelLayout>();
    layout.scoreBox = &BuildScoreBox(w, lm, panel);
    layout.goals = &BuildGoalsBox(w, lm, panel);
    layout.strip = lm.ingrObject->GetComponent<engine::RectTransform>();
    layout.left = kInset + kLimitWidth + kGap;
    layout.margin = kInset;
    layout.gap = kGap;
    layout.minGoalsWidth = kGoalsWidth;
    layout.minBarWidth = kMinBarWidth;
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
    GameObject& offer = w.CreateObject("KeepPlaying", &card->gameObject());
    AddRect(offer, {700, 70}, {0, 190});
    engine::Text& caption = AddText(offer, 46, "Keep playing?");
    caption.outline = false;
    caption.color = kInk;
    GameObject& button = w.CreateObject("BuyFailed", &card->gameObject());
    AddRect(button, {460, 150}, {0, 70});
    button.AddComponent<engine::Image>().sprite = "button";
    auto& b = button.AddComponent<engine::Button>();
    b.onClickOperation = "BuyFailed";
    b.onClickTarget = &panel;
    // What it gives on the left, its price in gems on the right.
    const Color rim{0.1f, 0.35f, 0.12f, 1};
    MakeCounter(w, button, "LabelKeepPlay", {260, 110}, {-80, 6}, 50)
        .GetComponent<engine::Text>()
        ->outlineColor = rim;
    GameObject& price = w.CreateObject("Price", &button);
    AddRect(price, {90, 90}, {105, 6});
    engine::Text& cost = AddText(price, 50);
    cost.outlineColor = rim;
    cost.color = Color::White();
    MakeImage(w, button, "Gem", "icon_gem", {64, 64}, {178, 6});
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
        // On the bomb's body, below its cap and wick.
        // The bomb piece is drawn at half scale: the label counts with twice its units.
        GameObject& label = MakePieceLabel(w, "BombTimerText", {90, 70}, 50, 6, {0.1f, -0.24f});
        label.transform().GetChild(0)->localScale = {2 * kWorldTextScale, 2 * kWorldTextScale, 1};
        return label;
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
    auto& layout = w.CreateObject("ScreenLayout").AddComponent<LevelScreenLayout>();
    if (engine::Transform* panel = levelCanvas.transform().Find("TopPanel"))
        layout.panel = panel->gameObject().GetComponent<engine::RectTransform>();
    layout.scaler = levelCanvas.GetComponent<engine::CanvasScaler>();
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
