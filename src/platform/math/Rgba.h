#pragma once

#include <cstdint>

namespace bd {

/// An 8-bit colour, as labels keep their face and outline colours.
struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

/// A colour as four floats in 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;

  constexpr bool operator==(const Rgba&) const = default;

  /// Each byte divided by 255: (57, 171, 255, 100) is the sky blue at alpha 100/255.
  static constexpr Rgba FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static constexpr Rgba White() { return {1, 1, 1, 1}; }
  static constexpr Rgba Black() { return {0, 0, 0, 1}; }

  /// Clamps each channel to 0..1, multiplies by 255 and rounds to nearest, halves to even.
  Rgba8 ToBytes() const;

  /// a + (b - a) * t per channel, t clamped to 0..1.
  static Rgba Lerp(Rgba a, Rgba b, float t);
};

}  // namespace bd
