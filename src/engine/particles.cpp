#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace engine {

namespace {

// One step of every particle's age, velocity, position and rotation, in one pass over
// unaliased fields (so the compiler may vectorize it; each number is worked out as it was
// field by field). Returns how many reached the end of their life.
size_t AdvanceParticles(size_t n, float dt, float gx, float gy, float* __restrict age,
                        const float* __restrict lifetime, float* __restrict vx,
                        float* __restrict vy, const float* __restrict vz, float* __restrict px,
                        float* __restrict py, float* __restrict pz, float* __restrict rotation,
                        const float* __restrict spin) {
    size_t dead = 0;
    for (size_t i = 0; i < n; ++i) {
        age[i] += dt;
        vx[i] += gx;
        vy[i] += gy;
        px[i] += vx[i] * dt;
        py[i] += vy[i] * dt;
        pz[i] += vz[i] * dt;
        rotation[i] += spin[i] * dt;
        dead += age[i] >= lifetime[i] ? 1 : 0;
    }
    return dead;
}

}  // namespace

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
    for (auto* field : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &rotation_, &angularVelocity_, &age_,
                        &lifetime_, &startSize_})
        field->clear();
}

Particle ParticleSystem::particle(int index) const {
    const auto i = static_cast<size_t>(index);
    Particle p;
    p.position = {px_[i], py_[i], pz_[i]};
    p.velocity = {vx_[i], vy_[i], vz_[i]};
    p.rotation = rotation_[i];
    p.angularVelocity = angularVelocity_[i];
    p.age = age_[i];
    p.lifetime = lifetime_[i];
    p.startSize = startSize_[i];
    const float life = Clamp01(p.age / p.lifetime);
    p.size = p.startSize * Lerp(1.0f, endSizeFactor, life);
    p.color = Lerp(startColor, endColor, life);
    return p;
}

std::vector<Particle> ParticleSystem::particles() const {
    std::vector<Particle> out;
    out.reserve(age_.size());
    for (int i = 0; i < particleCount(); ++i) out.push_back(particle(i));
    return out;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake && !autoPlayed_) PlaySelf();
}

void ParticleSystem::Update() {
    if (!playing_ && age_.empty()) {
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
    const size_t want = age_.size() + static_cast<size_t>(room);
    if (want > age_.capacity()) {
        const size_t grown = std::max(want, 2 * age_.capacity());
        for (auto* field : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &rotation_, &angularVelocity_,
                            &age_, &lifetime_, &startSize_})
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
    age_.push_back(0);
    lifetime_.push_back(lifetime);
    startSize_.push_back(startSize);
    SetHookActive(Hook::Update, true);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    const size_t n = age_.size();
    const size_t dead =
        AdvanceParticles(n, dt, gravity.x * dt, gravity.y * dt, age_.data(), lifetime_.data(),
                         vx_.data(), vy_.data(), vz_.data(), px_.data(), py_.data(), pz_.data(),
                         rotation_.data(), angularVelocity_.data());
    // Those whose life is over leave; the others keep their order.
    if (dead > 0) {
        float* fields[] = {
            px_.data(),        py_.data(),       pz_.data(),       vx_.data(),
            vy_.data(),        vz_.data(),       rotation_.data(), angularVelocity_.data(),
            startSize_.data(), lifetime_.data(), age_.data()};
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            if (age_[i] >= lifetime_[i]) continue;
            if (kept != i)
                for (float* f : fields) f[kept] = f[i];
            ++kept;
        }
        for (auto* field : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &rotation_, &angularVelocity_,
                            &age_, &lifetime_, &startSize_})
            field->resize(kept);
    }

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
