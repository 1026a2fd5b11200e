// The scene cache's reader over any bytes, with the checksum and the program's fingerprint made
// right so that the input reaches the description itself: never crashes, hangs or throws, and a
// description it gives is one the game can start.
//
// The first byte picks how the rest is taken:
//   even: a whole cache (its checksum appended, its fingerprint written over);
//   odd:  a description alone, sealed for a one-file scene of the fuzzer's (header, file hash and
//         checksum all right), as a crafted cache would be.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzGame.h"
#include "backends/yaml/SceneCache.h"

namespace {

const std::string& ScenePath() {
  static const std::string path = [] {
    const std::string p = bdfuzz::DataDir() + "/fuzz-scene.yaml";
    std::ofstream(p, std::ios::trunc) << "objects:\n  - name: A\n    components:\n      - Label: {text: hi}\n";
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Never destroyed: the scene must not outlive the process-wide tables it registers in.
  static bdfuzz::Game& game = *new bdfuzz::Game;
  const bd::SceneRegistry& registry = bdfuzz::Registry();
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool sealed = (data[0] & 1) != 0;
  const std::string bytes =
      sealed ? bd::SealSceneCache(registry, {ScenePath()}, rest) : bd::ChecksumSceneCache(registry, rest);
  const std::shared_ptr<const bd::SceneDesc> desc = bd::ReadSceneCache(registry, ScenePath(), bytes);
  if (!desc) return 0;
  // What the reader gives, the writer gives back byte for byte (nothing read is dropped).
  if (sealed && bd::CompileSceneDesc(*desc) != rest) bdfuzz::Finding("a description read differs from its bytes");
  // And it starts like any scene: no value of a wrong type reaches a behaviour.
  game.engine->LoadScene(desc);
  game.engine->RunFrames(2);
  return 0;
}
