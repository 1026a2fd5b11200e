#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace bd {

class Engine;
class SceneObject;

/// Runs driver scripts: one command per line, `#` starts a comment. Queries print one line on
/// `out`; an error prints "FILE:LINE: message" on `err` and stops the script. The command set is
/// in docs/driver.md; input and rendering add theirs with AddCommand.
class Driver {
 public:
  /// Thrown by a command to stop the script with a message (the driver adds file and line).
  struct Failure {
    std::string message;
  };
  using Args = std::vector<std::string>;
  using Handler = std::function<void(const Args& args)>;

  Driver(Engine& engine, std::ostream& out);

  /// Runs the script; 0 when it ran to the end or to `quit`, 2 on the first error.
  int Run(std::istream& script, const std::string& name, std::ostream& err);

  /// Adds a command; `usage` is shown when its arguments are wrong.
  void AddCommand(const std::string& name, std::string usage, size_t minArgs, size_t maxArgs, Handler handler);

  /// Splits a line into words; double quotes keep spaces inside one word. Comments removed.
  static bool Tokenize(const std::string& line, Args& words, std::string& error);

  // Helpers for commands.
  SceneObject& Object(const std::string& path, bool mustBeActive) const;
  static int IntArg(const std::string& text, const char* what);
  static double FloatArg(const std::string& text, const char* what);
  std::ostream& out() const { return out_; }
  Engine& engine() const { return engine_; }

 private:
  struct Command {
    std::string usage;
    size_t minArgs, maxArgs;
    Handler handler;
  };
  void AddBuiltins();

  Engine& engine_;
  std::ostream& out_;
  std::map<std::string, Command> commands_;
  bool quit_ = false;
};

}  // namespace bd
