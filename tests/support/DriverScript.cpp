#include "support/DriverScript.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace bdtest {

std::vector<std::string> RunDriverScript(const std::string& dataDir, const std::string& script) {
  const std::string scriptPath = dataDir + "/script.txt";
  std::ofstream(scriptPath) << script;
  const std::string cmd = std::string(BURROWDASH_BINARY) + " --headless --seed 17 --data-dir " + dataDir +
                          " --log " + dataDir + "/log.txt --script - < " + scriptPath;
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  if (!p) {
    ADD_FAILURE() << "cannot start " << cmd;
    return {};
  }
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  EXPECT_EQ(::pclose(p), 0) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace bdtest
