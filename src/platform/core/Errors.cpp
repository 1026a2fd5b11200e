/*
 * Builds run-time errors that carry a kind for code to test and a message made of a fixed phrase
 * plus the caller's detail.
 */
#include "platform/core/Errors.h"

namespace bd {

PlatformError::PlatformError(Kind kind, const std::string& what)
    : std::runtime_error(what), kind_(kind) {}

PlatformError PlatformError::MissingReference(const std::string& what) {
  return PlatformError(Kind::MissingReference, "missing reference " + what);
}

PlatformError PlatformError::IndexOutOfRange(const std::string& what) {
  return PlatformError(Kind::IndexOutOfRange, "index out of range " + what);
}

}  // namespace bd
