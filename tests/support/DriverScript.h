#pragma once

#include <string>
#include <vector>

namespace bdtest {

/// What one run of the built game printed on standard output, and how it ended.
struct ProgramRun {
  int status = -1;  ///< the exit status; -1 when it did not exit (a signal) or did not start
  std::string out;
  std::vector<std::string> Lines() const;
};

/// Runs the built game through the shell with `args` (redirections included, as the caller writes
/// them); `env` is put before the program ("SDL_AUDIODRIVER=dummy"). The one way the black-box
/// tests start the program.
ProgramRun RunBurrowdash(const std::string& args, const std::string& env = "");

/// A black-box runner, not the scene test context: it starts the built binary as a player's
/// machine does, to check the program's own command line, driver and files.
///
/// Runs the built game headless (1080 x 1920, seed 17) over `dataDir` with `script` on its
/// standard input and the debug log in `dataDir`/log.txt; returns the lines of standard output.
/// A non-zero exit fails the calling test, with the output.
std::vector<std::string> RunDriverScript(const std::string& dataDir, const std::string& script);

}  // namespace bdtest
