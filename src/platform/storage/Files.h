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

/// Reads at most the first `cap` bytes of a regular file and ignores the rest (a huge file is
/// never read whole). Anything but a regular file (a directory, a FIFO) is Failed.
ReadResult ReadFileHead(const std::string& path, size_t cap);

/// Replaces `path` atomically: writes a temporary file beside it, flushes and fsyncs it, renames it
/// over `path` and fsyncs the directory. A crash at any moment leaves the old or the new content.
/// Returns false (and leaves the old file) when any step fails; `error` then holds the errno of
/// the step that failed (ENOSPC for a full disk, EISDIR when a directory stands at `path`).
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, int* error = nullptr);

/// Renames `from` over `to` and syncs the directory; false when the rename fails.
bool RenameDurably(const std::string& from, const std::string& to);

/// Removes the temporaries that WriteFileAtomic left beside `path` when its process was killed
/// ("<path>.tmp.<pid>.<n>" of a process that no longer runs); returns how many it removed.
int RemoveStaleTemporaries(const std::string& path);

/// Whether the file system holding `path` (a file or a directory; a missing file counts by its
/// directory) has less than `bytes` free: what a write failure there most likely was.
bool NearlyFull(const std::string& path, uint64_t bytes = 256 * 1024);

enum class FileKind { Missing, Regular, Directory, Other };

/// What stands at `path` (a link is followed). `what` gets it in words for a message: "a
/// directory", "a FIFO", "a device", ... A store or a backup is only ever a regular file: SQLite
/// would block on a FIFO and fail on the rest.
FileKind KindOf(const std::string& path, std::string* what = nullptr);

/// Plain words for a failed write's errno, as the player reads them ("the disk is full").
std::string DescribeWriteError(int error);

}  // namespace bd
