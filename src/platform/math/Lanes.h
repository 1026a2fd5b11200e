#pragma once

#include <cstring>

namespace bd {

/// Four floats worked side by side in the vector lanes. Each lane does what scalar code does, one
/// operation at a time in the same order, so every lane's result has the bits the scalar code
/// would give it: a way to make the same sums cheaper, never different ones.
typedef float Lanes __attribute__((vector_size(16)));

inline Lanes LoadLanes(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

/// Lanes picked from a (0-3) and b (4-7), in the order of the indices.
#if defined(__clang__)
#define BD_PICK_LANES(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
typedef int LaneIndices __attribute__((vector_size(16)));
#define BD_PICK_LANES(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, LaneIndices{i0, i1, i2, i3})
#endif

inline void StoreLanes(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

}  // namespace bd
