// The scene loader over any text: never crashes or hangs, and every problem is one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bd::SceneLoadResult r = bd::SceneLoader(bdfuzz::Registry()).LoadString(text, "fuzz.yaml");
  if (r.ok() != r.errors.empty()) bdfuzz::Finding("a scene both loads and has problems");
  for (const std::string& e : r.errors) {
    if (e.find('\n') != std::string::npos) bdfuzz::Finding("a message spans lines: " + e);
    if (e.find(':') == std::string::npos) bdfuzz::Finding("a message without its place: " + e);
  }
  return 0;
}
