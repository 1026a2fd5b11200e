#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace bd {

/// The debug log: plain lines, no levels. Lines go to stderr by default, or to a file; never to
/// stdout, which belongs to driver queries. Tests capture lines with a LogCapture.
class Log {
 public:
  /// Writes one line (a trailing newline is added).
  static void Write(std::string_view line);
  /// Sends lines to FILE (appending) instead of stderr; false when it cannot be opened.
  static bool ToFile(const std::string& path);
  /// Silences the stream output; captures still see every line.
  static void SetQuiet(bool quiet);

 private:
  friend class LogCapture;
  static std::vector<std::vector<std::string>*>& Captures();
};

/// Records every line written while it lives (nests; the innermost and outer ones all record).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view line) const;
  bool ContainsPrefix(std::string_view prefix) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace bd
