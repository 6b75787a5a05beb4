// Score, stars and the score bar of the running level.
#include <algorithm>

#include "engine/ui.h"
#include "level/level_manager.h"
#include "rules/progress_bar_script.h"

namespace bloom {

namespace {
constexpr float kPopupLife = 1.4f;
constexpr float kPopupScale = 1 / 1.5f;
constexpr const char* kStarSound = "getStarIngr";
}  // namespace

int LevelManager::GetScoresOfTargetStars() const {
    // A file without GETSTARS leaves 0: the first threshold is the least a score goal asks.
    switch (static_cast<int>(starsTargetCount)) {
        case 2:
            return star2;
        case 3:
            return star3;
        default:
            return static_cast<int>(starsTargetCount) > 3 ? star3 : star1;
    }
}

void LevelManager::PopupScore(int value, engine::Vec3 position, int color) {
    Score += value;
    UpdateBar();
    CheckStars();
    if (!showPopupScores) return;
    engine::World& w = world();
    engine::GameObject* popup = w.Instantiate(popupScore, position);
    if (!popup) return;
    if (auto* text = popup->GetComponentInChildren<engine::Text>(true)) {
        text->text = std::to_string(value);
        // Ingredients (colour 1000 and up) keep the template's colours.
        if (color >= 0 && static_cast<size_t>(color) < scoresColors.size()) {
            text->color = scoresColors[static_cast<size_t>(color)];
            if (static_cast<size_t>(color) < scoresColorsOutline.size())
                text->outlineColor = scoresColorsOutline[static_cast<size_t>(color)];
        }
    }
    // The name is looked up again only when the canvas found last is gone, switched off or
    // renamed: a search of the whole tree for every piece is most of what a popup costs.
    engine::GameObject* canvas = scoreCanvas_.get();
    if (!canvas || !canvas->activeInHierarchy() || canvas->name != "CanvasScore") {
        canvas = w.Find("CanvasScore");
        scoreCanvas_ = canvas;
    }
    if (canvas) popup->transform().SetParent(canvas);
    popup->transform().localScale = {kPopupScale, kPopupScale, kPopupScale};
    w.Destroy(popup, kPopupLife);
}

void LevelManager::UpdateBar() {
    ProgressBarScript* bar = ProgressBarScript::Instance;
    if (!bar) return;
    // The share of star3 earned; a level without a positive star3 shows a full bar.
    const float x = star3 > 0 ? static_cast<float>(Score) / static_cast<float>(star3) : 1.0f;
    bar->UpdateDisplay(x);
}

void LevelManager::CheckStars() {
    if (Score >= star1 && stars <= 0) stars = 1;
    if (Score >= star2 && stars <= 1) stars = 2;
    if (Score >= star3 && stars <= 2) stars = 3;
    const int thresholds[3] = {star1, star2, star3};
    engine::GameObject* marks[3] = {star1Anim.get(), star2Anim.get(), star3Anim.get()};
    for (int k = 0; k < 3; ++k) {
        if (Score < thresholds[k] || !marks[k]) continue;
        if (!marks[k]->activeSelf()) world().audio().PlayOneShot(kStarSound);
        marks[k]->SetActive(true);
    }
}

void LevelManager::ResetLevelDisplay() {
    if (ProgressBarScript::Instance) ProgressBarScript::Instance->ResetBar();
    for (auto* holder :
         {&blocksObject, &ingrObject, &scoreTargetObject, &cageTargetObject, &bombTargetObject}) {
        if (*holder) (*holder)->SetActive(false);
    }
    for (auto* mark : {&star1Anim, &star2Anim, &star3Anim})
        if (*mark) (*mark)->SetActive(false);
}

}  // namespace bloom
