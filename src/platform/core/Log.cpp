/*
 * Sends a line first to the captures registered at that moment and then, unless quiet, to the
 * chosen stream, holding one mutex across both.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <mutex>

namespace bd {

namespace {

FILE* g_file = nullptr;
// The analytics sender writes from its own thread: lines never interleave or race a capture.
std::recursive_mutex g_mutex;
bool g_quiet = false;

}  // namespace

std::vector<std::vector<std::string>*>& Log::Captures() {
  static std::vector<std::vector<std::string>*> captures;
  return captures;
}

void Log::Write(std::string_view line) {
  std::lock_guard lock(g_mutex);
  for (auto* c : Captures()) c->emplace_back(line);
  if (g_quiet) return;
  FILE* out = g_file ? g_file : stderr;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  // Files are buffered, stderr is not: without the flush the last lines before an abort could be
  // lost.
  if (g_file) std::fflush(g_file);
}

bool Log::ToFile(const std::string& path) {
  std::lock_guard lock(g_mutex);
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  // The old file is closed only once the new one is open, so a failed call leaves the log going
  // where it went.
  if (g_file) std::fclose(g_file);
  g_file = f;
  return true;
}

void Log::SetQuiet(bool quiet) { g_quiet = quiet; }

LogCapture::LogCapture() {
  std::lock_guard lock(g_mutex);
  // The list holds this member's address, so the object must stay in place until the destructor
  // removes it.
  Log::Captures().push_back(&lines_);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_mutex);
  auto& c = Log::Captures();
  c.erase(std::remove(c.begin(), c.end(), &lines_), c.end());
}

bool LogCapture::Contains(std::string_view line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

bool LogCapture::ContainsPrefix(std::string_view prefix) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.starts_with(prefix); });
}

}  // namespace bd
