/*
 * Produces a repeatable stream of random numbers: Seed spreads one number over four words of
 * state, and the ranges and shapes all draw from NextU64, so the order of calls decides what each
 * caller gets.
 */
#include "engine/random.h"

namespace engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
inline uint64_t Rotl(uint64_t x, int k) {
    // k must be 1 to 63; a shift by 64 would be undefined.
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    // The four outputs differ from one another, so even seed 0 avoids the all-zero state, which
    // would yield only zeros.
    for (auto& v : s_) v = SplitMix(x);
}

uint64_t Random::NextU64() {
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int min, int maxExclusive) {
    // An empty range draws nothing and leaves the sequence where it was.
    if (maxExclusive <= min) return min;
    // Widened first, since the difference of two ints may not fit in an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Lemire's multiply-shift with rejection: unbiased and the same on every platform.
    uint64_t threshold = (0 - span) % span;
    for (;;) {
        uint64_t r = NextU64() >> 32;
        uint64_t m = r * span;
        if ((m & 0xffffffffULL) >= threshold || span > 0xffffffffULL)
            return static_cast<int>(min + static_cast<int64_t>(m >> 32));
    }
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

Vec2 Random::insideUnitCircle() {
    // Points in the square's corners are thrown away, which keeps the spread even over the disc
    // but makes the number of draws vary.
    for (;;) {
        float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f);
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f), z = Range(-1.0f, 1.0f);
        if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
    }
}

}  // namespace engine
