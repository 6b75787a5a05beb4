/*
 * Makes an object with a particle system for one burst: count and colour come from the caller,
 * size and timing from BurstLook, while speed, gravity and drawing order are the same for every
 * burst.
 */
#include "content/effects.h"

namespace bloom {

engine::GameObject& MakeBurst(engine::World& w, const std::string& name, engine::Color color,
                              int count, const BurstLook& look) {
    engine::GameObject& obj = w.CreateObject(name);
    auto& p = obj.AddComponent<engine::ParticleSystem>();
    p.sprite = look.sprite;
    p.burstCount = count;
    p.duration = look.duration;
    p.startLifetimeMin = look.lifetimeMin;
    p.startLifetimeMax = look.lifetimeMax;
    p.startSpeedMin = 1.5f;
    p.startSpeedMax = 3.5f;
    p.startSizeMin = look.sizeMin;
    p.startSizeMax = look.sizeMax;
    p.endSizeFactor = 0.2f;
    p.gravity = {0, -4};
    p.startColor = color;
    // Same colour at alpha 0, so petals fade without changing hue.
    p.endColor = engine::Color{color.r, color.g, color.b, 0};
    p.sortingOrder = 6;
    return obj;
}

}  // namespace bloom
