/*
 * Moves particles by ageing whole groups instead of touching each one every frame. Update hands
 * the frame's time to Simulate, which first ages the groups and counts out the dead, then emits
 * from the steady rate or a new cycle's burst. Emit makes room, opens or extends the newest group
 * and has EmitOne write the starting values. alive_ counts the living while stored_ also covers
 * the dead still in the buffer, so reads go through Settle, which closes the gaps. Groups lie in
 * order of emission, each starting where the one before it ends.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/world.h"

namespace engine {

void ParticleSystem::ForEach(bool withChildren, void (ParticleSystem::*fn)()) {
    if (!withChildren) {
        (this->*fn)();
        return;
    }
    // The list's room is kept from call to call (a burst is played by the hundred); a call
    // made from within one takes a list of its own.
    thread_local std::vector<ParticleSystem*> kept;
    std::vector<ParticleSystem*> all = std::move(kept);
    all.clear();
    gameObject().GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* p : all) (p->*fn)();
    kept = std::move(all);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, &ParticleSystem::PlaySelf);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEach(withChildren, &ParticleSystem::StopSelf);
    if (clear) Clear(withChildren);
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, &ParticleSystem::ClearSelf);
}

void ParticleSystem::PlaySelf() {
    playing_ = true;
    // Needed here as well as in Emit: with a burstCount of 0 Emit returns early, and an emitter
    // that has only a rate would not be woken.
    SetHookActive(Hook::Update, true);
    autoPlayed_ = true;  // an explicit Play counts as the start
    cycleTime_ = 0;
    emitAccumulator_ = 0;
    Emit(burstCount);
}

void ParticleSystem::StopSelf() {
    // The Update hook stays on so that living particles go on ageing; Update turns it off once
    // none are left.
    playing_ = false;
}
void ParticleSystem::ClearSelf() {
    stored_ = 0;
    groups_.clear();
    alive_ = 0;
}

Particle ParticleSystem::particle(int index) const {
    // Must come before the lookup: it may shift particles and drop groups, and only then does an
    // index count the living alone.
    Settle();
    const auto i = static_cast<size_t>(index);
    // Finds the first group whose end lies past i: with ends 3 and 7, index 2 is in the first
    // group and index 3 in the second.
    const auto group = std::upper_bound(groups_.begin(), groups_.end(), i,
                                        [](size_t k, const Group& g) { return k < g.end; });
    const float t = group->age;
    const float px = field(kPx)[i], py = field(kPy)[i], pz = field(kPz)[i];
    const float vx = field(kVx)[i], vy = field(kVy)[i], vz = field(kVz)[i];
    Particle p;
    p.velocity = {vx + gravity.x * t, vy + gravity.y * t, vz};
    const float half = 0.5f * t * t;
    p.position = {px + vx * t + gravity.x * half, py + vy * t + gravity.y * half, pz + vz * t};
    p.angularVelocity = field(kSpin)[i];
    p.rotation = field(kRotation)[i] + p.angularVelocity * t;
    p.age = t;
    p.lifetime = field(kLifetime)[i];
    p.startSize = field(kStartSize)[i];
    const float life = Clamp01(p.age / p.lifetime);
    p.size = p.startSize * Lerp(1.0f, endSizeFactor, life);
    p.color = Lerp(startColor, endColor, life);
    return p;
}

std::vector<Particle> ParticleSystem::particles() const {
    Settle();
    std::vector<Particle> out;
    out.reserve(alive_);
    for (int i = 0; i < particleCount(); ++i) out.push_back(particle(i));
    return out;
}

void ParticleSystem::OnEnable() {
    // PlaySelf sets autoPlayed_, so enabling the object again does not replay the effect.
    if (playOnAwake && !autoPlayed_) PlaySelf();
}

void ParticleSystem::Update() {
    if (!playing_ && alive_ == 0) {
        SetHookActive(Hook::Update, false);  // most pooled effects sit idle: wake on Play or Emit
        return;
    }
    const Clock& c = world().clock();
    Simulate(unscaledTime ? c.unscaledDeltaTime : c.deltaTime);
}

void ParticleSystem::Reserve(size_t count) {
    if (count <= capacity_) return;
    // At least doubling keeps repeated small bursts from copying the buffer each time: from 100, a
    // request for 150 gives 200.
    const size_t grown = std::max(count, 2 * capacity_);
    auto fields = std::make_unique_for_overwrite<float[]>(grown * kFields);
    // Each field is copied on its own because its start depends on the capacity: growing from 100
    // to 200 moves field 1 from offset 100 to 200. capacity_ must keep the old value until this is
    // done.
    for (size_t f = 0; f < kFields; ++f)
        std::copy_n(fields_.get() + f * capacity_, stored_, fields.get() + f * grown);
    fields_ = std::move(fields);
    capacity_ = grown;
}

void ParticleSystem::Emit(int count) {
    // Only the living count against the limit: with maxParticles 1000 and 990 alive, a request for
    // 50 emits 10. Zero and negative counts emit nothing.
    const int room = std::min(count, maxParticles - particleCount());
    if (room <= 0) return;
    const size_t first = stored_;
    const size_t want = first + static_cast<size_t>(room);
    Reserve(want);  // room for the whole burst at once
    stored_ = want;
    // A step has aged every group before this frame's (by more than nothing), so a group
    // still at 0 is this frame's.
    if (groups_.empty() || groups_.back().age != 0)
        groups_.push_back({0, std::numeric_limits<float>::infinity(), first, 0});
    const Vec3 origin = transform().position();
    for (size_t i = first; i < want; ++i) EmitOne(i, origin);
    Group& group = groups_.back();
    group.end = want;
    group.alive += static_cast<size_t>(room);
    alive_ += static_cast<size_t>(room);
    // Emit also works on a stopped system, whose Update may be asleep; without this the new
    // particles would not age.
    SetHookActive(Hook::Update, true);
}

void ParticleSystem::EmitOne(size_t at, Vec3 origin) {
    Random& rng = world().random();
    // The order of the draws from here on is part of the result for a given seed: reordering them,
    // or adding one, changes every later random value in the world. The disc draws only when there
    // is a radius.
    Vec2 offset = shapeRadius > 0 ? rng.insideUnitCircle() * shapeRadius : Vec2{};
    const Vec3 position = origin + Vec3(offset);
    float angle = direction + rng.Range(-spread * 0.5f, spread * 0.5f);
    float speed = rng.Range(startSpeedMin, startSpeedMax);
    Vec2 dir = Rotate({1, 0}, angle);
    const Vec3 velocity = Vec3(dir * speed);
    // The floor keeps the age over lifetime division in particle() finite.
    const float lifetime = std::max(rng.Range(startLifetimeMin, startLifetimeMax), 1e-3f);
    const float startSize = rng.Range(startSizeMin, startSizeMax);
    const float rotation = rng.Range(startRotationMin, startRotationMax);
    const float angularVelocity = rng.Range(angularVelocityMin, angularVelocityMax);
    field(kPx)[at] = position.x;
    field(kPy)[at] = position.y;
    field(kPz)[at] = position.z;
    field(kVx)[at] = velocity.x;
    field(kVy)[at] = velocity.y;
    field(kVz)[at] = velocity.z;
    field(kRotation)[at] = rotation;
    field(kSpin)[at] = angularVelocity;
    field(kLifetime)[at] = lifetime;
    field(kStartSize)[at] = startSize;
    Group& group = groups_.back();
    group.soonest = std::min(group.soonest, lifetime);
}

void ParticleSystem::Settle() const {
    // Reading does not change what is read: the dead are out of sight either way.
    if (alive_ != stored_) const_cast<ParticleSystem*>(this)->RemoveDead();
}

void ParticleSystem::RemoveDead() {
    // Those whose life is over leave; the others keep their order.
    const float* lifetime = field(kLifetime);
    size_t kept = 0;
    size_t begin = 0;
    size_t groupsKept = 0;
    for (Group& g : groups_) {
        const size_t end = g.end;
        // Example: groups [0,4) and [4,6) with two living each. The first is scanned and leaves
        // kept at 2; the second lost none but must still move down from 4 to 2, so the ends become
        // 2 and 4.
        if (g.alive == end - begin && kept == begin) {
            kept = end;  // none died and none moved: stays where it is
        } else if (g.alive > 0) {
            for (size_t i = begin; i < end; ++i) {
                if (g.age >= lifetime[i]) continue;
                // kept never passes i, so copying downwards in place overwrites only slots already
                // dealt with.
                if (kept != i) {
                    float* f = fields_.get();
                    for (size_t k = 0; k < kFields; ++k, f += capacity_) f[kept] = f[i];
                }
                ++kept;
            }
        }
        begin = end;
        if (g.alive == 0) continue;  // all of them died
        g.end = kept;
        groups_[groupsKept++] = g;
    }
    groups_.resize(groupsKept);
    stored_ = kept;
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    size_t begin = 0;
    const float* lifetime = field(kLifetime);
    for (Group& g : groups_) {
        g.age += dt;
        // While the age is below soonest nobody can have died, so the scan is skipped. With
        // lifetimes 1 and 3, the step reaching age 1 scans and sets soonest to 3. A group with
        // none left gets infinity and is not scanned again.
        if (g.age >= g.soonest) {
            // Some died: count the living again and find the next to die.
            size_t alive = 0;
            float soonest = std::numeric_limits<float>::infinity();
            for (size_t i = begin; i < g.end; ++i) {
                const float life = lifetime[i];
                if (g.age >= life) continue;
                ++alive;
                soonest = std::min(soonest, life);
            }
            alive_ -= g.alive - alive;
            g.alive = alive;
            g.soonest = soonest;
        }
        begin = g.end;
    }
    if (alive_ == 0) {
        if (stored_ > 0) ClearSelf();
    } else if (stored_ - alive_ > std::max<size_t>(alive_, 64)) {
        // With 10 living this runs at 65 dead, with 200 living at 201, so the cost of moving
        // particles is spread over many deaths.
        RemoveDead();  // the dead are not read for long (nothing draws them): let them go
    }

    if (!playing_) return;
    cycleTime_ += dt;
    if (rateOverTime > 0) {
        emitAccumulator_ += rateOverTime * dt;
        // The fraction is carried over: a rate of 25 over 0.1 s gives 2.5, so 2 are emitted and
        // 0.5 waits. Particles refused for lack of room are not made up later.
        int count = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(count);
        Emit(count);
    }
    if (duration > 0 && cycleTime_ >= duration) {
        if (loop) {
            // Keeps the overshoot so cycles do not drift: 1.25 with a duration of 1 goes on from
            // 0.25. A step spanning several cycles still gives one burst.
            cycleTime_ = std::fmod(cycleTime_, duration);
            Emit(burstCount);
        } else {
            playing_ = false;
        }
    } else if (duration <= 0 && !loop) {
        // With no duration, a single run ends after its first step; a looping one keeps its rate
        // but gets no further bursts.
        playing_ = false;
    }
}

}  // namespace engine
