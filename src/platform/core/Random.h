#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/Vec3.h"

namespace bd {

/// The process-wide random generator. Unseeded (from the system's entropy) unless Seed is called,
/// as `--seed N` does; the same seed gives the same sequence of draws.
class Random {
 public:
  static void Seed(uint64_t seed);
  static void SeedFromEntropy();

  /// Uniform integer in [a, b), b excluded; a when b <= a.
  static int Range(int a, int b);
  /// Uniform float in [a, b], both ends included.
  static float Range(float a, float b);
  /// Uniform in [0, 1], both ends included.
  static float Value();
  static Vec3 InsideUnitSphere();
  static Vec3 OnUnitSphere();

 private:
  static uint64_t Next();
};

}  // namespace bd
