// The level scene's start over any save file: the level published is the one the file's first
// 4 KiB hold, or 1; the file afterwards always holds a record; nothing is left beside it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzGame.h"
#include "platform/storage/Files.h"
#include "progress/Player.h"
#include "progress/SaveSystem.h"
#include "progress/levelPlayer.h"

namespace {

const char* const kScene = R"(
objects:
  - name: Level
    components:
      - SaveSystem: {}
      - levelPlayer: {EndLevel2: EndLevel2}
  - {name: StartLevelText, tag: StartLevel, components: [{Label: {}}]}
  - {name: EndLevelText, tag: EndLevel, components: [{Label: {}}]}
  - {name: EndLevel2, active: false, components: [{Label: {}}]}
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: the scene must not outlive the process-wide tables it registers in.
  static bdfuzz::Game& game = *new bdfuzz::Game;
  static const auto desc = bd::SceneLoader(bdfuzz::Registry()).LoadString(kScene, "save.yaml").desc;
  const std::string path = bdfuzz::DataDir() + "/Burrowdash.dat";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));

  game::SaveSystem::whatIsYourLevel = 1;
  game::SaveSystem::unsavedLevel.reset();
  game.engine->LoadScene(desc);

  const auto head = game::DecodePlayer({data, size < game::kMaxSaveFileBytes ? size : game::kMaxSaveFileBytes});
  const int expected = head ? head->level() : 1;
  if (game::levelPlayer::thelevel != expected) bdfuzz::Finding("the level published is not the file's");
  const auto after = bd::ReadFileHead(path, game::kMaxSaveFileBytes);
  const auto kept = game::DecodePlayer(after.bytes);
  if (!kept || kept->level() != expected) bdfuzz::Finding("the save file does not hold the level after the start");
  return 0;
}
