// Turning a piece into a timed bomb: its countdown label and burning wick. The countdown
// itself (the "BombTick" after every move) belongs with the timed-bomb rules.
#include "engine/animation.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "match/item.h"

namespace bloom {

void Item::SetupBomb() {
    if (anim) anim->SetBool("package_idle", true);
    if (engine::GameObject* label = world().Instantiate(timerTextPrefab, {}, &gameObject())) {
        label->transform().localPosition = {1.5f, -0.8f, 0};
        label->transform().localScale = {1, 1, 1};
        if (engine::Transform* first = label->transform().GetChild(0))
            timerText = &first->gameObject();
    }
    if (bombTimer <= 0) bombTimer = level().Limit;
    if (engine::GameObject* wick = world().Instantiate(wickBurningPrefab, {}, &gameObject())) {
        wick->transform().localPosition = {0.69f, 0.85f, 0};
        wick->transform().localScale = {0.2f, 0.2f, 0.2f};
    }
}

}  // namespace bloom
