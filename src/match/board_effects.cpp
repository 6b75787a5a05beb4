// Board effects of the match engine: piece explosions from their pool, the line effect of
// a sweep, limited sounds, the colour mix and clearing highlights.
#include "frontend/sound_base.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace bloom {

void LevelManager::ShowItemEffect(int color, engine::Vec3 position) {
    if (color < 0 || static_cast<size_t>(color) >= itemsEffects.size()) return;
    const std::string& effect = itemsEffects[static_cast<size_t>(color)];
    if (effect.empty()) return;
    // A pooled burst that has played out is taken again, tinted for the colour.
    for (const auto& obj : itemExplPool) {
        if (!obj) continue;
        auto* burst = obj->GetComponent<engine::ParticleSystem>();
        if (!burst || burst->IsAlive()) continue;
        obj->transform().SetPosition(position);
        if (static_cast<size_t>(color) < itemsEffectColors.size()) {
            const engine::Color tint = itemsEffectColors[static_cast<size_t>(color)];
            burst->startColor = tint;
            burst->endColor = {tint.r, tint.g, tint.b, 0};
        }
        burst->Play();
        return;
    }
    // Every pooled burst is busy: a one-off copy of the colour's effect.
    if (engine::GameObject* fx = world().Instantiate(effect, position)) world().Destroy(fx, 1);
}

void LevelManager::StrippedShow(engine::GameObject& obj, bool horrizontal) {
    engine::GameObject* fx = world().Instantiate(stripesEffect, obj.transform().position());
    if (!fx) return;
    if (!horrizontal) fx->transform().localRotation = 90;
    world().Destroy(fx, 1);
}

void LevelManager::PlayLimitSound(const std::string& clip) {
    SoundBase::PlayLimit(world(), clip);
}

namespace {

engine::Routine SetColorToRandomItemscCor(LevelManager* lm) {
    engine::World& w = lm->world();
    const int p = w.random().Range(0, std::max(lm->colorLimit, 1));
    const int k = static_cast<int>(w.FindGameObjectsWithTag("Item").size()) / 3;
    std::vector<engine::Ref<Item>> chosen;
    for (Item* i : lm->GetRandomItems(k)) chosen.emplace_back(i);
    for (const engine::Ref<Item>& piece : chosen) {
        co_await engine::Seconds(0.01f);
        if (!piece) continue;
        piece->SetColor(p);
        piece->Trigger("appear");
    }
}

}  // namespace

void LevelManager::SetColorToRandomItems() {
    StartCoroutine(SetColorToRandomItemscCor(this), "SetColorToRandomItemscCor");
}

void LevelManager::ClearHighlight(bool boost) {
    if (!boost) return;
    for (Square* s : GetSquares())
        if (s) s->HighLight(false, 0.5f);
}

}  // namespace bloom
