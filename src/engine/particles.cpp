#include "engine/particles.h"

#include <algorithm>
#include <cmath>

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
    particles_.clear();
}

void ParticleSystem::OnEnable() {
    if (playOnAwake && !autoPlayed_) PlaySelf();
}

void ParticleSystem::Update() {
    if (!playing_ && particles_.empty()) {
        SetHookActive(Hook::Update, false);  // most pooled effects sit idle: wake on Play or Emit
        return;
    }
    const Clock& c = world().clock();
    Simulate(unscaledTime ? c.unscaledDeltaTime : c.deltaTime);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    Random& rng = world().random();
    Particle p;
    Vec2 offset = shapeRadius > 0 ? rng.insideUnitCircle() * shapeRadius : Vec2{};
    p.position = transform().position() + Vec3(offset);
    float angle = direction + rng.Range(-spread * 0.5f, spread * 0.5f);
    float speed = rng.Range(startSpeedMin, startSpeedMax);
    Vec2 dir = Rotate({1, 0}, angle);
    p.velocity = Vec3(dir * speed);
    p.lifetime = std::max(rng.Range(startLifetimeMin, startLifetimeMax), 1e-3f);
    p.startSize = rng.Range(startSizeMin, startSizeMax);
    p.size = p.startSize;
    p.color = startColor;
    p.rotation = rng.Range(startRotationMin, startRotationMax);
    p.angularVelocity = rng.Range(angularVelocityMin, angularVelocityMax);
    particles_.push_back(p);
    SetHookActive(Hook::Update, true);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += Vec3(gravity * dt);
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        float life = Clamp01(p.age / p.lifetime);
        p.size = p.startSize * Lerp(1.0f, endSizeFactor, life);
        p.color = Lerp(startColor, endColor, life);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    cycleTime_ += dt;
    if (rateOverTime > 0) {
        emitAccumulator_ += rateOverTime * dt;
        int n = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(n);
        Emit(n);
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
