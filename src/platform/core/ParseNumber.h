#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <string_view>
#include <system_error>

namespace bd {

/// Reads the whole of `text` as one number of type T (int, long, float, double) into `out`: the
/// one number parse of scene files, machine literals, driver commands and the command line.
///
/// Written as decimal: an optional '-', digits and, for floating point, a fraction and an
/// exponent ("3", "-2", "0.5", ".5", "5.", "1e3"). False, with `out` left as it was, when the text
/// is empty, has anything before or after the number (a '+', a space, "3px"), is hexadecimal, or
/// does not fit T ("3000000000" for int, "1e99" for float); for floating point also "inf" and
/// "nan", which no value of the game means and which would spread through the physics and the
/// layout.
template <typename T>
  requires(std::integral<T> && !std::same_as<T, bool>) || std::floating_point<T>
bool ParseNumber(std::string_view text, T& out) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) return false;
  if constexpr (std::floating_point<T>) {
    if (!std::isfinite(value)) return false;
  }
  out = value;
  return true;
}

/// The same for a whole number written in `base` (2..36; 16 reads "ff" and "FF", without "0x").
template <typename T>
  requires std::integral<T> && (!std::same_as<T, bool>)
bool ParseNumber(std::string_view text, T& out, int base) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value, base);
  if (ec != std::errc() || stop != end) return false;
  out = value;
  return true;
}

}  // namespace bd
