#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/Vec3.h"

namespace bd {

/// The process-wide random generator. Every draw comes from the stream in use, and there are two:
///
/// - Play, the generator of the run: unseeded (from the system's entropy) unless Seed is called,
///   as `--seed N` does; the same seed gives the same sequence of draws.
/// - Layout, the level's own: seeded by the level plan from the level number and the install's
///   seed, and used only while a level is built (docs/architecture.md, "Random streams"), so a
///   level's layout does not depend on what was drawn before it.
///
/// Both are the same kind of generator, so each draw is as uniform from one as from the other.
class Random {
 public:
  enum class Stream { Play, Layout };

  /// Seeds the play stream and makes it the one in use.
  static void Seed(uint64_t seed);
  /// Seeds the layout stream; the stream in use does not change.
  static void SeedLayout(uint64_t seed);
  /// Which stream the draws come from from now on.
  static void Use(Stream stream);
  static Stream InUse();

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
