#pragma once

#include <stdexcept>
#include <string>

namespace bd {

/// A run-time failure inside game code: a missing reference or an index out of range. The engine
/// catches it around every hook, operation and action, logs it, and abandons only that call.
class PlatformError : public std::runtime_error {
 public:
  enum class Kind { MissingReference, IndexOutOfRange };

  PlatformError(Kind kind, const std::string& what);
  Kind kind() const { return kind_; }

  static PlatformError MissingReference(const std::string& what);
  static PlatformError IndexOutOfRange(const std::string& what);

 private:
  Kind kind_;
};

/// A mistake in content (scene file, driver script): the message names the file and the line.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A storage failure outside the game's own tolerance (data directory, preference store).
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Bounds-checked element access that fails the way game code expects.
template <typename Container>
auto& At(Container& c, long long index, const char* what) {
  if (index < 0 || static_cast<unsigned long long>(index) >= c.size()) {
    throw PlatformError::IndexOutOfRange(std::string(what) + "[" + std::to_string(index) + "] of " +
                                         std::to_string(c.size()));
  }
  return c[static_cast<size_t>(index)];
}

}  // namespace bd
