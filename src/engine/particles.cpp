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
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* p : all) (p->*fn)();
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
    SetHookActive(Hook::Update, true);
    autoPlayed_ = true;  // an explicit Play counts as the start
    cycleTime_ = 0;
    emitAccumulator_ = 0;
    Emit(burstCount);
}

void ParticleSystem::StopSelf() {
    playing_ = false;
}
void ParticleSystem::ClearSelf() {
    for (auto* field : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &rotation_, &angularVelocity_,
                        &lifetime_, &startSize_})
        field->clear();
    groups_.clear();
}

Particle ParticleSystem::particle(int index) const {
    const auto i = static_cast<size_t>(index);
    const auto group = std::upper_bound(groups_.begin(), groups_.end(), i,
                                        [](size_t k, const Group& g) { return k < g.end; });
    const float t = group->age;
    Particle p;
    p.velocity = {vx_[i] + gravity.x * t, vy_[i] + gravity.y * t, vz_[i]};
    const float half = 0.5f * t * t;
    p.position = {px_[i] + vx_[i] * t + gravity.x * half, py_[i] + vy_[i] * t + gravity.y * half,
                  pz_[i] + vz_[i] * t};
    p.angularVelocity = angularVelocity_[i];
    p.rotation = rotation_[i] + p.angularVelocity * t;
    p.age = t;
    p.lifetime = lifetime_[i];
    p.startSize = startSize_[i];
    const float life = Clamp01(p.age / p.lifetime);
    p.size = p.startSize * Lerp(1.0f, endSizeFactor, life);
    p.color = Lerp(startColor, endColor, life);
    return p;
}

std::vector<Particle> ParticleSystem::particles() const {
    std::vector<Particle> out;
    out.reserve(lifetime_.size());
    for (int i = 0; i < particleCount(); ++i) out.push_back(particle(i));
    return out;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake && !autoPlayed_) PlaySelf();
}

void ParticleSystem::Update() {
    if (!playing_ && lifetime_.empty()) {
        SetHookActive(Hook::Update, false);  // most pooled effects sit idle: wake on Play or Emit
        return;
    }
    const Clock& c = world().clock();
    Simulate(unscaledTime ? c.unscaledDeltaTime : c.deltaTime);
}

void ParticleSystem::Emit(int count) {
    // Room for the whole burst at once (at least doubling), rather than every field growing
    // step by step as its particles arrive.
    const int room = std::min(count, maxParticles - particleCount());
    if (room <= 0) return;
    const size_t want = lifetime_.size() + static_cast<size_t>(room);
    if (want > lifetime_.capacity()) {
        const size_t grown = std::max(want, 2 * lifetime_.capacity());
        for (auto* field : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &rotation_, &angularVelocity_,
                            &lifetime_, &startSize_})
            field->reserve(grown);
    }
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    Random& rng = world().random();
    Vec2 offset = shapeRadius > 0 ? rng.insideUnitCircle() * shapeRadius : Vec2{};
    const Vec3 position = transform().position() + Vec3(offset);
    float angle = direction + rng.Range(-spread * 0.5f, spread * 0.5f);
    float speed = rng.Range(startSpeedMin, startSpeedMax);
    Vec2 dir = Rotate({1, 0}, angle);
    const Vec3 velocity = Vec3(dir * speed);
    const float lifetime = std::max(rng.Range(startLifetimeMin, startLifetimeMax), 1e-3f);
    const float startSize = rng.Range(startSizeMin, startSizeMax);
    const float rotation = rng.Range(startRotationMin, startRotationMax);
    const float angularVelocity = rng.Range(angularVelocityMin, angularVelocityMax);
    px_.push_back(position.x);
    py_.push_back(position.y);
    pz_.push_back(position.z);
    vx_.push_back(velocity.x);
    vy_.push_back(velocity.y);
    vz_.push_back(velocity.z);
    rotation_.push_back(rotation);
    angularVelocity_.push_back(angularVelocity);
    lifetime_.push_back(lifetime);
    startSize_.push_back(startSize);
    // A step has aged every group before this frame's (by more than nothing), so a group
    // still at 0 is this frame's.
    if (groups_.empty() || groups_.back().age != 0) groups_.push_back({0, lifetime, 0});
    Group& group = groups_.back();
    group.end = lifetime_.size();
    group.soonest = std::min(group.soonest, lifetime);
    SetHookActive(Hook::Update, true);
}

void ParticleSystem::RemoveDead() {
    // Those whose life is over leave; the others keep their order.
    float* fields[] = {
        px_.data(),        py_.data(),      pz_.data(),       vx_.data(),
        vy_.data(),        vz_.data(),      rotation_.data(), angularVelocity_.data(),
        startSize_.data(), lifetime_.data()};
    size_t kept = 0;
    size_t begin = 0;
    size_t groupsKept = 0;
    for (Group& g : groups_) {
        const size_t end = g.end;
        if (g.age < g.soonest && kept == begin) {
            kept = end;  // none died and none moved: stays where it is
        } else {
            float soonest = std::numeric_limits<float>::infinity();
            const size_t from = kept;
            for (size_t i = begin; i < end; ++i) {
                if (g.age >= lifetime_[i]) continue;
                soonest = std::min(soonest, lifetime_[i]);
                if (kept != i)
                    for (float* f : fields) f[kept] = f[i];
                ++kept;
            }
            if (kept == from) {
                begin = end;
                continue;  // all of them died
            }
            g.soonest = soonest;
        }
        g.end = kept;
        groups_[groupsKept++] = g;
        begin = end;
    }
    groups_.resize(groupsKept);
    for (auto* field : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &rotation_, &angularVelocity_,
                        &lifetime_, &startSize_})
        field->resize(kept);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    bool died = false;
    for (Group& g : groups_) {
        g.age += dt;
        died |= g.age >= g.soonest;
    }
    if (died) RemoveDead();

    if (!playing_) return;
    cycleTime_ += dt;
    if (rateOverTime > 0) {
        emitAccumulator_ += rateOverTime * dt;
        int count = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(count);
        Emit(count);
    }
    if (duration > 0 && cycleTime_ >= duration) {
        if (loop) {
            cycleTime_ = std::fmod(cycleTime_, duration);
            Emit(burstCount);
        } else {
            playing_ = false;
        }
    } else if (duration <= 0 && !loop) {
        playing_ = false;
    }
}

}  // namespace engine
