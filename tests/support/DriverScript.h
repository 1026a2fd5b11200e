#pragma once

#include <string>
#include <vector>

namespace bdtest {

/// Runs the built game headless (1080 x 1920, seed 17) over `dataDir` with `script` on its
/// standard input and the debug log in `dataDir`/log.txt; returns the lines of standard output.
/// A non-zero exit fails the calling test, with the output.
std::vector<std::string> RunDriverScript(const std::string& dataDir, const std::string& script);

}  // namespace bdtest
