#pragma once

#include <string>
#include <sys/types.h>

#include <vector>

namespace bdtest {

/// A private X server for real-window tests, on a free display number.
class Xvfb {
 public:
  /// Whether Xvfb and xdotool are on this machine (scripts/setup.sh installs them).
  static bool Available();
  static constexpr const char* kMissing =
      "Xvfb or xdotool is not installed: the real-window tests need the packages xvfb, xauth and "
      "xdotool (scripts/setup.sh installs them)";

  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool ok() const { return !display_.empty(); }
  /// ":N"
  const std::string& display() const { return display_; }
  /// Runs xdotool with these arguments on this display; its standard output, trimmed.
  std::string Xdotool(const std::string& args) const;
  /// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
  bool Close(unsigned long window) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

/// A child process with pipes to its standard input and output.
class Child {
 public:
  /// Starts argv[0] (a path) with `env` added to this process's environment.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env);
  ~Child();
  void Write(const std::string& text);
  /// One line of its output without the newline; empty after `timeoutMs` or at its end.
  std::string ReadLine(int timeoutMs = 10000);
  void CloseInput();
  /// Its exit status, or -1 when it has not ended within `timeoutMs` (it is then killed).
  int Wait(int timeoutMs = 10000);
  /// Everything it wrote that no ReadLine took yet (after Wait).
  std::string RestOfOutput();

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
};

}  // namespace bdtest
