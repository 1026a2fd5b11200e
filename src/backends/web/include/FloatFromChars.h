#pragma once
// The browser toolchain's C++ library (libc++ 14) has std::from_chars for integers only. The
// browser build includes this header in every file (cmake/Web.cmake) to give the floating-point
// overloads the desktop's library has, with the same rules: no leading space or '+', no hex
// unless asked for, the longest valid prefix, result_out_of_range past the type's range.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {

template <class T>
inline from_chars_result bd_float_from_chars(const char* first, const char* last, T& value) {
  if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+') {
    return {first, errc::invalid_argument};
  }
  const char* digits = first + (*first == '-' ? 1 : 0);
  if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    // "0x1" reads as 0 followed by "x1", as from_chars's general format does.
    value = *first == '-' ? T(-0.0) : T(0);
    return {digits + 1, errc{}};
  }
  const std::string text(first, last);  // strtod needs a terminated string
  char* end = nullptr;
  errno = 0;
  const long double v = std::strtold(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE || (std::isfinite(v) && std::fabs(v) > (long double)numeric_limits<T>::max())) {
    return {stop, errc::result_out_of_range};
  }
  value = static_cast<T>(v);
  return {stop, errc{}};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return bd_float_from_chars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return bd_float_from_chars(first, last, value);
}

}  // namespace std
