#include "platform/math/Rgba.h"

#include <cmath>

namespace bd {

namespace {

uint8_t ChannelToByte(float c) {
  const float clamped = c < 0 ? 0 : (c > 1 ? 1 : c);
  // nearbyint honours the default rounding mode, which rounds halves to even.
  return static_cast<uint8_t>(std::nearbyint(clamped * 255.0f));
}

}  // namespace

Rgba8 Rgba::ToBytes() const {
  return {ChannelToByte(r), ChannelToByte(g), ChannelToByte(b), ChannelToByte(a)};
}

Rgba Rgba::Lerp(Rgba a, Rgba b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace bd
