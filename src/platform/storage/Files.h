#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bd {

enum class ReadStatus { Ok, Missing, TooLarge, Failed };

struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  std::vector<uint8_t> bytes;
};

/// Reads a whole file of at most `cap` bytes. A larger file is refused without being read.
ReadResult ReadFileCapped(const std::string& path, size_t cap);

/// Replaces `path` atomically: writes a temporary file beside it, flushes and fsyncs it, renames it
/// over `path` and fsyncs the directory. A crash at any moment leaves the old or the new content.
/// Returns false (and leaves the old file) when any step fails.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace bd
