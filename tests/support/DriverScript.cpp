/*
 * Runs the built program in a shell and collects what it prints and its exit status.
 * RunDriverScript writes its script into the data directory, feeds it to RunBurrowdash as standard
 * input and splits the captured output into lines.
 */
#include "support/DriverScript.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace bdtest {

std::vector<std::string> ProgramRun::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ProgramRun RunBurrowdash(const std::string& args, const std::string& env) {
  const std::string cmd = (env.empty() ? "" : env + " ") + BURROWDASH_BINARY + " " + args;
  ProgramRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot start " << cmd;
    return r;
  }
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(p);
  // pclose returns a wait status, not an exit code: the code has to be unpacked, and exists only
  // after a normal exit.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::vector<std::string> RunDriverScript(const std::string& dataDir, const std::string& script) {
  const std::string scriptPath = dataDir + "/script.txt";
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the shell opens it. The directory must already exist.
  std::ofstream(scriptPath) << script;
  const ProgramRun r = RunBurrowdash("--headless --seed 17 --data-dir " + dataDir + " --log " + dataDir +
                                     "/log.txt --script - < " + scriptPath);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.Lines();
}

}  // namespace bdtest
