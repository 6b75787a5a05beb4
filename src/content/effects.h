#pragma once
// Particle effects the content templates share.

#include <string>

#include "engine/engine.h"

namespace bloom {

/// How a one-shot burst of petals looks; the defaults are the board's explosions.
struct BurstLook {
    std::string sprite = "particle_petal";
    float duration = 0.6f;
    float lifetimeMin = 0.4f, lifetimeMax = 0.8f;
    float sizeMin = 0.25f, sizeMax = 0.45f;
};

/// An effect that bursts once when played and fades as it falls.
engine::GameObject& MakeBurst(engine::World& w, const std::string& name, engine::Color color,
                              int count, const BurstLook& look = {});

}  // namespace bloom
