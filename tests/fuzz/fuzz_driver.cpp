// Driver scripts over the shipped level: any script runs to its end or stops with a message,
// without crashing the game. Scripts that ask for more than a few seconds of play are skipped:
// a long wait is a script's right, and the fuzzer looks for crashes, not patience.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzGame.h"
#include "app/App.h"
#include "app/Display.h"
#include "app/Driver.h"

namespace {

bool TooLong(const std::string& script) {
  std::istringstream in(script);
  double frames = 0;
  for (std::string line; std::getline(in, line);) {
    bd::Driver::Args words;
    std::string error;
    if (!bd::Driver::Tokenize(line, words, error) || words.size() < 2) continue;
    try {
      if (words[0] == "frames") frames += std::stod(words[1]);
      if (words[0] == "seconds") frames += std::stod(words[1]) * 60;
    } catch (...) {
    }
  }
  return frames > 600;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: the scene must not outlive the process-wide tables it registers in.
  static bdfuzz::Game& game = *new bdfuzz::Game;
  static const auto desc = [] {
    auto r = bd::SceneLoader(bdfuzz::Registry()).LoadFile(bd::DefaultScenePath());
    if (!r.ok()) bdfuzz::Finding("the level does not load: " + r.errors.front());
    return r.desc;
  }();
  const std::string script(reinterpret_cast<const char*>(data), size);
  if (size > 4096 || TooLong(script)) return 0;
  game.engine->LoadScene(desc);
  std::ostringstream out, err;
  bd::Driver driver(*game.engine, out);
  bd::AddGameCommands(driver);
  bd::AddHeadlessScreenshotCommand(driver);
  std::istringstream in(script);
  const int status = driver.Run(in, "fuzz", err);
  if (status != 0 && status != 2) bdfuzz::Finding("the driver ended with " + std::to_string(status));
  return 0;
}
