/*
 * Shows a level's state on its map button and answers the pointer. UpdateState passes the lock and
 * stars on to the smaller update methods, while the pointer handlers change the scale and report a
 * click to LevelsMap. Those handlers do nothing while LevelsMap has clicks disabled.
 */
#include "profile/map_level.h"

#include "engine/ui.h"
#include "profile/levels_map.h"

namespace bloom {

void MapLevel::Awake() {
    // Scale and RestoreScale both work from this size, so it must be recorded before the first
    // pointer event.
    _originalScale = transform().localScale;
    if (levelNum) {
        levelNum->text = std::to_string(Number);
        if (Number >= 1000) levelNum->fontSize = 31;  // four digits fit the button
    }
}

void MapLevel::OnDisable() {
    // A button disabled while enlarged or pressed would otherwise come back at the wrong size.
    RestoreScale();
}

void MapLevel::UpdateState(int starsCount, bool isLocked) {
    IsLocked = isLocked;
    if (Lock) Lock->SetActive(isLocked);
    UpdateStars(starsCount);
    UpdateTextColor(isLocked);
}

void MapLevel::UpdateStars(int starsCount) {
    StarsCount = starsCount;
    if (Star1) Star1->SetActive(starsCount > 0);
    if (Star2) Star2->SetActive(starsCount > 1);
    if (Star3) Star3->SetActive(starsCount > 2);
}

void MapLevel::UpdateStarsType(StarsType type) {
    // Solid stars hide their holder at zero stars; Separated ones keep it. StarsCount is read
    // here, so UpdateStars has to run first.
    if (StarsHoster) StarsHoster->SetActive(type == StarsType::Separated || StarsCount > 0);
}

void MapLevel::UpdateTextColor(bool isLocked) {
    if (!levelNum) return;
    levelNum->color = isLocked ? locked : unlocked;
    levelNum->outlineColor = isLocked ? locked_outLine : unlocked_outLine;
    // The padlock takes the middle of a locked button.
    levelNum->SetEnabled(!isLocked);
}

bool MapLevel::Contains(engine::Vec2 p) const {
    const engine::Vec3 at = transform().position();
    return engine::Distance(engine::Vec2{at.x, at.y}, p) <= radius;
}

void MapLevel::Scale(float k) {
    // Multiplies the original size, not the current one: hovering and then pressing gives 0.95,
    // not 1.05 * 0.95.
    transform().localScale = _originalScale * k;
    _isScaled = true;
}

void MapLevel::RestoreScale() {
    if (!_isScaled) return;
    transform().localScale = _originalScale;
    _isScaled = false;
}

void MapLevel::OnPointerEnter() {
    if (LevelsMap::GetIsClickEnabled()) Scale(OverScale);
}

void MapLevel::OnPointerDown() {
    if (LevelsMap::GetIsClickEnabled()) Scale(ClickScale);
}

void MapLevel::OnPointerExit() {
    if (LevelsMap::GetIsClickEnabled()) RestoreScale();
}

void MapLevel::OnClick() {
    if (!LevelsMap::GetIsClickEnabled()) return;
    RestoreScale();
    LevelsMap::OnLevelSelected(Number);
}

}  // namespace bloom
