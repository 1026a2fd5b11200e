#include "progress/SaveSystem.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"

namespace game {

int SaveSystem::whatIsYourLevel = 1;

const bd::ClassInfo& SaveSystem::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<SaveSystem>("SaveSystem", bd::ExecOrder::kSaveSystem)
                                        .Field("DATA_PATH", &SaveSystem::DATA_PATH)
                                        .StaticField("whatIsYourLevel", &SaveSystem::whatIsYourLevel)
                                        .Op("LoadData", &SaveSystem::LoadData)
                                        .Op("SaveData", &SaveSystem::SaveData)
                                        .Build();
  return info;
}

void SaveSystem::Started() {
  LoadData();
  if (!myPlayer) {
    SaveData(1);
    return;
  }
  whatIsYourLevel = myPlayer->level();
  bd::Log::Write("level : " + std::to_string(whatIsYourLevel));
}

std::string SaveSystem::FilePath() const { return engine().dataDir() + DATA_PATH; }

void SaveSystem::LoadData() {
  try {
    const bd::ReadResult file = bd::ReadFileCapped(FilePath(), kMaxSaveFileBytes);
    if (file.status != bd::ReadStatus::Ok) return;
    if (std::optional<Player> p = DecodePlayer(file.bytes)) myPlayer = *p;
  } catch (...) {
    // A save that cannot be read is no save; the start writes level 1 in its place.
  }
}

void SaveSystem::SaveData(int i) {
  try {
    // Written whole to a temporary file and renamed over the old one, so a crash mid-write
    // leaves the previous level rather than a damaged file.
    bd::WriteFileAtomic(FilePath(), EncodePlayer(Player(i), kGameLibraryName));
  } catch (...) {
    // A failed write is not reported; the next start reads whatever is on disk.
  }
}

}  // namespace game
