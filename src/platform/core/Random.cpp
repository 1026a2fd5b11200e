#include "platform/core/Random.h"

#include <random>

namespace bd {

namespace {

// xoshiro256** : small, fast and identical on every platform (std's distributions are not).
struct Xoshiro {
  uint64_t s[4];

  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  void Seed(uint64_t seed) {
    // splitmix64 spreads one seed over the four words.
    for (auto& w : s) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      w = z ^ (z >> 31);
    }
  }

  uint64_t Next() {
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
  }
};

Xoshiro& PlayGenerator() {
  static Xoshiro g = [] {
    Xoshiro x{};
    std::random_device rd;
    x.Seed((uint64_t(rd()) << 32) ^ rd());
    return x;
  }();
  return g;
}

Xoshiro& LayoutGenerator() {
  static Xoshiro g = [] {
    Xoshiro x{};
    x.Seed(0);
    return x;
  }();
  return g;
}

Random::Stream& InUseStream() {
  static Random::Stream s = Random::Stream::Play;
  return s;
}

Xoshiro& Generator() { return InUseStream() == Random::Stream::Layout ? LayoutGenerator() : PlayGenerator(); }

}  // namespace

void Random::Seed(uint64_t seed) {
  PlayGenerator().Seed(seed);
  InUseStream() = Stream::Play;
}

void Random::SeedLayout(uint64_t seed) { LayoutGenerator().Seed(seed); }

void Random::Use(Stream stream) { InUseStream() = stream; }

Random::Stream Random::InUse() { return InUseStream(); }

uint64_t Random::Next() { return Generator().Next(); }

int Random::Range(int a, int b) {
  if (b <= a) return a;
  const uint64_t span = uint64_t(int64_t(b) - int64_t(a));
  // Rejection keeps the draw exactly uniform for spans that do not divide 2^64.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do {
    r = Next();
  } while (r >= limit);
  return static_cast<int>(int64_t(a) + int64_t(r % span));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
  return float(Next() >> 40) / float((1u << 24) - 1);
}

float Random::Range(float a, float b) {
  const float v = a + (b - a) * Value();
  // Rounding can step past b by one ulp; the draw promises [a, b].
  if (a <= b) return v < a ? a : (v > b ? b : v);
  return v < b ? b : (v > a ? a : v);
}

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    const Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.Dot(p) <= 1.0f) return p;
  }
}

Vec3 Random::OnUnitSphere() {
  for (;;) {
    const Vec3 p = InsideUnitSphere();
    const float len = p.Length();
    if (len > 1e-4f) return p / len;
  }
}

}  // namespace bd
