#pragma once
// A simple particle emitter: bursts and a steady rate, lifetime, speed, spread, gravity,
// colour and size over life. Simulated in Update with the world's generator; the back end
// draws `particle(i)` for i below `particleCount()`. Particles are stored field by field
// (one array per field) with what they started with; their motion follows from the age in
// closed form (p0 + v0 t + g t^2/2), and size and colour from the age over the lifetime, all
// worked out when a particle is read. The particles emitted in one frame age together, so a
// step adds the frame's time to each such group and looks at its particles only when the
// soonest of them dies.

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

struct Particle {
    Vec3 position{};  // world space
    Vec3 velocity{};  // world units per second
    float size = 1;
    Color color = Color::White();
    float rotation = 0;  // degrees
    float angularVelocity = 0;
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
};

class ParticleSystem final : public Component {
  public:
    // Emission
    float duration = 1;       // seconds of emission per cycle
    bool loop = false;        // emit again every `duration`
    bool playOnAwake = true;  // start playing when first enabled
    float rateOverTime = 0;   // particles per second while emitting
    int burstCount = 0;       // particles emitted at once when a cycle starts
    int maxParticles = 1000;
    // Particles
    float startLifetimeMin = 1, startLifetimeMax = 1;
    float startSpeedMin = 1, startSpeedMax = 1;
    float direction = 90;   // degrees, counter-clockwise from +x (90 = up)
    float spread = 360;     // full cone angle in degrees around `direction`
    float shapeRadius = 0;  // particles start in a disc of this radius around the object
    Vec2 gravity{0, 0};     // world units per second squared
    float startSizeMin = 1, startSizeMax = 1;
    float endSizeFactor = 1;  // size at the end of life as a share of the start size
    Color startColor = Color::White();
    Color endColor = Color::White();
    float startRotationMin = 0, startRotationMax = 0;
    float angularVelocityMin = 0, angularVelocityMax = 0;
    bool unscaledTime = false;
    // Drawing
    std::string sprite;
    int sortingLayer = 0;
    int sortingOrder = 0;

    /// Starts (or restarts) emission; with children, of every particle system below too.
    void Play(bool withChildren = true);
    /// Stops emitting; living particles play out (or vanish with `clear`).
    void Stop(bool withChildren = true, bool clear = false);
    /// Removes every living particle.
    void Clear(bool withChildren = true);
    /// Emits `count` particles now, playing or not.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    /// Playing, or particles still alive.
    bool IsAlive() const { return playing_ || alive_ > 0; }
    int particleCount() const { return static_cast<int>(alive_); }
    /// Living particle i (0 <= i < particleCount()), oldest first.
    Particle particle(int i) const;
    /// Every living particle, oldest first (a copy).
    std::vector<Particle> particles() const;

    /// Advances the simulation by `dt` seconds. Update calls it.
    void Simulate(float dt);

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    void EmitOne(size_t at, Vec3 origin);
    void ForEach(bool withChildren, void (ParticleSystem::*fn)());
    void PlaySelf();
    void StopSelf();
    void ClearSelf();

    void RemoveDead();
    /// Those that died are taken out before the living are read.
    void Settle() const;

    // The particles as they were emitted, field by field in one buffer (field f of particle i
    // at f * capacity_ + i), the dead among them until they are read or outnumber the living
    // (a particle is dead once its group's age reaches its lifetime).
    enum Field { kPx, kPy, kPz, kVx, kVy, kVz, kRotation, kSpin, kLifetime, kStartSize, kFields };
    float* field(Field f) { return fields_.get() + static_cast<size_t>(f) * capacity_; }
    const float* field(Field f) const { return fields_.get() + static_cast<size_t>(f) * capacity_; }
    void Reserve(size_t count);
    std::unique_ptr<float[]> fields_;
    size_t capacity_ = 0;
    size_t stored_ = 0;
    // The particles emitted in one frame, [previous group's end, end), share one age: summed
    // frame by frame, as each particle's own would be. `soonest` is the shortest lifetime
    // among the living of them.
    struct Group {
        float age = 0;
        float soonest = 0;
        size_t end = 0;
        size_t alive = 0;
    };
    std::vector<Group> groups_;
    size_t alive_ = 0;
    bool playing_ = false;
    bool autoPlayed_ = false;
    float cycleTime_ = 0;
    float emitAccumulator_ = 0;
};

}  // namespace engine
