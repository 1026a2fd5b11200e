#pragma once

#include <string>
#include <vector>

namespace bdtest {

/// A black-box runner, not the scene test context: it starts the built binary as a player's
/// machine does, to check the program's own command line, driver and files.
///
/// Runs the built game headless (1080 x 1920, seed 17) over `dataDir` with `script` on its
/// standard input and the debug log in `dataDir`/log.txt; returns the lines of standard output.
/// A non-zero exit fails the calling test, with the output.
std::vector<std::string> RunDriverScript(const std::string& dataDir, const std::string& script);

}  // namespace bdtest
