// The flying bonus and the level controller's flower pool.
#include "match/flower.h"

#include <cmath>

#include "level/level_manager.h"
#include "match/item.h"

namespace bloom {

namespace {
constexpr float kFlowerDepth = -15;
constexpr float kSpeedDuringPlay = 8;
constexpr float kSpeedDirect = 80;
}  // namespace

void Flower::Awake() {
    if (!sprite) sprite = gameObject().GetComponent<engine::SpriteRenderer>();
    if (!trail) trail = gameObject().GetComponentInChildren<engine::ParticleSystem>(true);
    if (trail) trail->Stop(true, true);
}

void Flower::LateUpdate() {
    engine::Vec3 p = transform().position();
    if (p.z != kFlowerDepth) {
        p.z = kFlowerDepth;
        transform().SetPosition(p);
    }
    // A parked flower stays where it is: its depth needs holding only in flight.
    if (!InFlight()) SetHookActive(Hook::LateUpdate, false);
}

void Flower::StartFly(engine::Vec3 pos1, bool directFly) {
    SetHookActive(Hook::LateUpdate, true);
    if (sprite) sprite->SetEnabled(true);
    StopCoroutine("Fly");
    StartCoroutine(FlyCor(pos1, directFly), "Fly");
}

void Flower::SetTrailGravity(float g) {
    if (trail) trail->gravity = {0, -9.81f * g};
}

void Flower::Hide() {
    if (trail) trail->Stop();
    if (sprite) sprite->SetEnabled(false);
}

engine::Routine Flower::FlyCor(engine::Vec3 pos1, bool directFly) {
    engine::World& w = world();
    for (;;) {
        co_await engine::NextFixedStep();
        transform().SetPosition(pos1);
        while (LevelManager::THIS && LevelManager::THIS->dragBlocked) co_await engine::NextFrame();
        LevelManager* lm = LevelManager::THIS;
        std::vector<Item*> targets = lm ? lm->GetRandomItems(1) : std::vector<Item*>{};
        if (targets.empty()) {
            Hide();
            co_return;
        }
        item = targets.front();
        item->SetNextType(w.random().Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED
                                                      : ItemsTypes::HORIZONTAL_STRIPPED);
        // The flower flies in the plane of the board (its depth is held apart), so its
        // speed is measured there.
        const engine::Vec3 start = transform().position();
        const engine::Vec3 end{item->transform().position().x, item->transform().position().y,
                               start.z};
        const float distance = engine::Distance(start.xy(), end.xy());
        const float speed = directFly ? kSpeedDirect : kSpeedDuringPlay;
        float elapsed = 0;
        float progress = 0;
        SetTrailGravity(0.1f);
        if (trail) trail->Play();
        bool retarget = false;
        for (;;) {
            if (progress >= 1 || !item) {
                // A target destroyed on the way left its new kind to the piece that
                // replaced it; nothing is lost by ending here.
                SetTrailGravity(0);
                AnimCallBack();
                co_return;
            }
            if (item->awaken) {
                // The player took the piece into a chain: pick another one.
                item->SetNextType(ItemsTypes::NONE);
                pos1 = transform().position();
                retarget = true;
                break;
            }
            progress = elapsed * speed / distance;
            if (std::isnan(progress)) progress = 0;
            if (std::isinf(progress)) progress = 1;
            transform().SetPosition(engine::Lerp(start, end, engine::Clamp01(progress)));
            co_await engine::NextFixedStep();
            elapsed += engine::Clock::fixedDeltaTime;
        }
        if (!retarget) co_return;
    }
}

void Flower::AnimCallBack() {
    Hide();
    if (item) item->ChangeType();
    // A flower landing in the middle of a later move must not free the board early: the
    // falling routine frees it when it ends.
    if (LevelManager* lm = LevelManager::THIS; lm && lm->fallingRoutines == 0)
        lm->SetDragBlocked(false);
}

Flower* LevelManager::GetFlowerFromPool() {
    for (const auto& obj : flowersPool) {
        if (!obj) continue;
        if (Flower* f = obj->GetComponent<Flower>(); f && !f->InFlight()) return f;
    }
    // All flowers are in the air: a bonus must not be lost, so the pool grows by one.
    engine::GameObject* obj = world().Instantiate(flowerPrefab, transform().position());
    if (!obj) return nullptr;
    Flower* f = obj->GetComponent<Flower>();
    if (!f) {
        world().Destroy(obj);
        return nullptr;
    }
    if (f->sprite) f->sprite->SetEnabled(false);
    flowersPool.emplace_back(obj);
    return f;
}

bool LevelManager::CheckFlowerStillFly() const {
    for (const auto& obj : flowersPool) {
        if (!obj) continue;
        if (Flower* f = obj->GetComponent<Flower>(); f && f->InFlight()) return true;
    }
    return false;
}

}  // namespace bloom
