/*
 * Plays a failed bomb's end as one coroutine: travel with growth, a shake, a blast of light, then
 * the board's cleanup. BombFailed only starts it, and the phases run in fixed order, each waiting
 * on fixed steps. The bomb object may vanish during any wait, so it is held as a Ref and looked up
 * again after each one. At the end the coroutine asks the level manager for matches, removes
 * expired bombs, runs the callback and holds bombBlastRefill until the falling is over.
 */
#include "rules/animator_helper.h"

#include <algorithm>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace bloom {

thread_local AnimatorHelper* AnimatorHelper::Instance = nullptr;

namespace {

constexpr float kPreWinSpeed = 10;
constexpr float kTravelMin = 0.5f;
constexpr float kShakeTime = 1;
constexpr float kBlastTime = 1;
constexpr float kShakeStart = 0.03f;
constexpr float kShakeFade = 0.002f;
constexpr float kBlastGrowth = 25;
constexpr float kBlastDepthSpeed = 150;

// Gives null when the object, its "BombSelection" child or a sprite below it is absent, so callers
// test the result.
engine::SpriteRenderer* SelectionSprite(engine::GameObject* obj) {
    if (!obj) return nullptr;
    engine::Transform* t = obj->transform().Find("BombSelection");
    return t ? t->gameObject().GetComponentInChildren<engine::SpriteRenderer>(true) : nullptr;
}

}  // namespace

void AnimatorHelper::Awake() {
    Instance = this;
}
void AnimatorHelper::OnEnable() {
    Instance = this;
}
void AnimatorHelper::OnDestroy() {
    // Clears the pointer only if it still refers to this helper; otherwise destroying an old one
    // would cut off its successor.
    if (Instance == this) Instance = nullptr;
}

void AnimatorHelper::BombFailed(engine::GameObject& obj, engine::Vec3 startPos, engine::Vec3 endPos,
                                float speed, std::function<void()> callback) {
    StartCoroutine(BombFailedCor(&obj, startPos, endPos, speed, std::move(callback)), "BombFailed");
}

engine::Routine AnimatorHelper::BombFailedCor(engine::Ref<engine::GameObject> obj,
                                              engine::Vec3 startPos, engine::Vec3 endPos,
                                              float speed, std::function<void()> callback) {
    engine::World& w = world();
    const double start = w.clock().time;
    const engine::Ref<LevelManager> lm = LevelManager::THIS;
    // During the animations before a win this replaces the speed the caller passed.
    if (lm && lm->gameStatus() == GameState::PreWinAnimations) speed = kPreWinSpeed;
    if (engine::SpriteRenderer* s = SelectionSprite(obj.get())) s->sortingOrder = 3;
    const float distance = engine::Distance(startPos, endPos);
    const engine::Vec3 startScale =
        obj ? engine::Vec3{obj->transform().localScale.x, obj->transform().localScale.y, 0}
            : engine::Vec3{1, 1, 0};
    const engine::Vec3 endScale = startScale * 2;

    // Travel to the end point.
    if (distance > kTravelMin && speed > 0) {
        // Progress comes from elapsed time, not from counted steps: 10 units at speed 20 take half
        // a second. Clamping makes the last step land exactly on endPos at double size. Distances
        // of 0.5 or less skip both the flight and the growth.
        float progress = 0;
        while (progress < 1) {
            progress = static_cast<float>(w.clock().time - start) * speed / distance;
            const float t = engine::Clamp01(progress);
            if (engine::GameObject* o = obj.get()) {
                const engine::Vec3 p = engine::Lerp(startPos, endPos, t);
                o->transform().SetPosition({p.x, p.y, 0});
                o->transform().localScale = engine::Lerp(startScale, endScale, t);
            }
            co_await engine::NextFixedStep();
        }
    }

    // Shake, fading out.
    if (engine::GameObject* o = obj.get()) {
        // Every offset is taken from this fixed position and rotation, so the shaking cannot
        // drift.
        const engine::Vec3 origin = o->transform().position();
        const float originRotation = o->transform().rotation();
        // At 0.002 less per step, 0.03 is used up after about 15 steps; the bomb then rests for
        // whatever remains of the second.
        float intensity = kShakeStart;
        const double shakeEnd = w.clock().time + kShakeTime;
        while (w.clock().time < shakeEnd && obj) {
            obj->transform().SetPosition(origin + w.random().insideUnitSphere() * intensity);
            obj->transform().SetRotation(originRotation +
                                         w.random().Range(-intensity * 0.2f, intensity * 0.2f));
            // Faded out it stays still rather than shaking ever harder.
            intensity = std::max(0.0f, intensity - kShakeFade);
            co_await engine::NextFixedStep();
        }
    }

    // Blast: the piece goes and its light grows over the board.
    if (engine::GameObject* o = obj.get()) {
        if (Item* piece = o->GetComponent<Item>(); piece && piece->sprRenderer)
            piece->sprRenderer->SetEnabled(false);
        if (engine::SpriteRenderer* s = SelectionSprite(o)) s->sortingOrder = 5;
    }
    // The wait lasts its full second even if the bomb has gone, so the cleanup below keeps its
    // timing. Scale grows by 25 and depth by 150 per second, in fixed steps.
    const double blastEnd = w.clock().time + kBlastTime;
    while (w.clock().time < blastEnd) {
        if (engine::GameObject* o = obj.get()) {
            if (engine::Transform* light = o->transform().Find("BombSelection")) {
                const float grow = kBlastGrowth * engine::Clock::fixedDeltaTime;
                light->localScale += engine::Vec3{grow, grow, grow};
                light->localPosition.z += kBlastDepthSpeed * engine::Clock::fixedDeltaTime;
            }
        }
        co_await engine::NextFixedStep();
    }

    // Looked up afresh, because a pointer from before the last wait could be stale.
    engine::GameObject* light = nullptr;
    if (engine::GameObject* o = obj.get())
        if (engine::Transform* t = o->transform().Find("BombSelection")) light = &t->gameObject();
    if (light) light->SetActive(false);
    if (lm) {
        // The refill after the blast is no move: the other bombs keep their counts.
        lm->bombBlastRefill = true;
        // BombTick returns at once while the flag is set, so it has to be up before the matching
        // starts.
        lm->FindMatches();
        for (engine::GameObject* p : w.FindGameObjectsWithTag("Item")) {
            Item* piece = p->GetComponent<Item>();
            // Takes every bomb whose count has run out, not just the animated one; bombs still
            // above 0 stay.
            if (!piece || piece->CurrentType != ItemsTypes::BOMB || piece->bombTimer > 0) continue;
            // The square is emptied only if it still holds this piece, so a newer occupant is not
            // lost.
            if (piece->square && piece->square->item == piece) piece->square->item = nullptr;
            // Without the tag a later search for "Item" passes over the piece, even if the object
            // still lingers.
            p->tag = "Untagged";
            w.Destroy(p);
        }
    }
    if (light) w.Destroy(light);
    // Runs even when the bomb object vanished on the way, and before the refill has settled.
    if (callback) callback();

    if (lm) {
        // One frame's wait gives the falling routines a chance to start; otherwise a count of 0
        // could end the loop too early. The manager is tested again after each wait, as it may go
        // too.
        co_await engine::NextFrame();
        while (lm && lm->fallingRoutines > 0) co_await engine::NextFrame();
        if (lm) lm->bombBlastRefill = false;
    }
}

}  // namespace bloom
