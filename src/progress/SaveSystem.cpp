#include "progress/SaveSystem.h"

#include <cerrno>

#include "game/StartOrder.h"
#include "platform/core/Log.h"
#include "platform/core/Notice.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFileName.h"
#include "platform/storage/Files.h"

namespace game {

int SaveSystem::whatIsYourLevel = 1;
std::optional<int> SaveSystem::unsavedLevel;

namespace {
// Saves handed to the store's writer whose outcome has not come back yet.
int g_inFlight = 0;
}  // namespace

const bd::ClassInfo& SaveSystem::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<SaveSystem>("SaveSystem", StartOrder::kSaveSystem)
                                        .Field("DATA_PATH", &SaveSystem::DATA_PATH)
                                        .StaticField("whatIsYourLevel", &SaveSystem::whatIsYourLevel)
                                        .Op("LoadData", &SaveSystem::LoadData)
                                        .Op("SaveData", &SaveSystem::SaveData)
                                        .Build();
  return info;
}

void SaveSystem::Started() {
  // A save still on the writer is on disk (or known not to be) before the level is read. With
  // none in flight there is nothing to wait for: the preferences read back what is queued, and
  // waiting would put the commits of whatever else is queued into this frame.
  if (g_inFlight > 0) {
    engine().prefs().Settle();
  } else {
    engine().prefs().Deliver();
  }
  // Temporaries of a writer that was killed mid-save would otherwise stay forever.
  const bool inDataFolder = bd::DataFileNameProblem(DATA_PATH).empty();
  if (const int stale = inDataFolder ? bd::RemoveStaleTemporaries(FilePath()) : 0) {
    bd::Log::Write("save: removed " + std::to_string(stale) + " temporary file(s) of an earlier run");
  }
  // A level that could not be written is written now, at the next save point; while it still
  // cannot be, it is the level played (the file holds an older one).
  bd::Prefs& prefs = engine().prefs();
  if (unsavedLevel) {
    // Once stored, a level end it finishes owes nothing more.
    bd::Prefs* store = &prefs;
    const int level = *unsavedLevel;
    Store(level, [store, level] {
      const std::optional<int> owed = store->Pending(kPendingLevel);
      if (owed && *owed <= level) store->SetPending(kPendingLevel, std::nullopt);
    });
  }
  if (unsavedLevel) {
    myPlayer = Player(*unsavedLevel);
  } else {
    LoadData();
  }
  // A level end stores the diamonds, then the level. A game stopped between the two left the
  // level owed in the diamonds' commit: it is stored now, before the level is played again.
  if (const std::optional<int> owed = prefs.Pending(kPendingLevel)) {
    if (!myPlayer || myPlayer->level() < *owed) {
      bd::Log::Write("save: level " + std::to_string(*owed) +
                     " was paid for before the game stopped; the save file holds it now");
      bd::Prefs* store = &prefs;
      Store(*owed, [store] { store->SetPending(kPendingLevel, std::nullopt); });
      myPlayer = Player(*owed);
    } else if (!unsavedLevel) {
      prefs.SetPending(kPendingLevel, std::nullopt);
    }
  }
  if (!myPlayer) {
    SaveData(1);
    return;
  }
  whatIsYourLevel = myPlayer->level();
  bd::Log::Write("level : " + std::to_string(whatIsYourLevel));
}

std::string SaveSystem::FilePath() const { return engine().dataDir() + DATA_PATH; }

void SaveSystem::LoadData() {
  if (!bd::DataFileNameProblem(DATA_PATH).empty()) return;  // never outside the data folder
  try {
    // The record is at the front; whatever follows its end marker is ignored, so only the head
    // of the file is read, however large the file is.
    const bd::ReadResult file = bd::ReadFileHead(FilePath(), kMaxSaveFileBytes);
    if (file.status != bd::ReadStatus::Ok) return;
    if (std::optional<Player> p = DecodePlayer(file.bytes)) myPlayer = *p;
  } catch (...) {
    // A save that cannot be read is no save; the start writes level 1 in its place.
  }
}

std::optional<int> SaveSystem::StoredLevel() const {
  if (unsavedLevel) return unsavedLevel;
  try {
    const bd::ReadResult file = bd::ReadFileHead(FilePath(), kMaxSaveFileBytes);
    if (file.status != bd::ReadStatus::Ok) return std::nullopt;
    if (std::optional<Player> p = DecodePlayer(file.bytes)) return p->level();
  } catch (...) {
  }
  return std::nullopt;
}

void SaveSystem::Frame() { engine().prefs().Deliver(); }

void SaveSystem::SaveData(int i) { Store(i, nullptr); }

void SaveSystem::Store(int i, std::function<void()> stored) {
  // A game playing on another one's data stores nothing: the level goes on in memory only.
  if (engine().prefs().guest()) {
    unsavedLevel = i;
    return;
  }
  // A scene's file name is checked at load; one set since then that leaves the data folder is
  // never written (it could replace a file of the user's), and the level stays unsaved.
  if (const std::string problem = bd::DataFileNameProblem(DATA_PATH); !problem.empty()) {
    unsavedLevel = i;
    bd::Log::Write("save: not written: DATA_PATH " + problem);
    return;
  }
  // Kept until the file holds it: read back by StoredLevel meanwhile, and tried again at the
  // next save point if the write fails.
  const bool retry = unsavedLevel && g_inFlight == 0;
  unsavedLevel = i;
  ++g_inFlight;
  const std::string path = FilePath();
  bd::Prefs* prefs = &engine().prefs();
  prefs->WriteInOrder(
      [path, i] {
        int error = 0;
        try {
          // Written whole to a temporary file and renamed over the old one, so a crash mid-write
          // leaves the previous level rather than a damaged file.
          if (bd::WriteFileAtomic(path, EncodePlayer(Player(i), kGameLibraryName), &error)) return 0;
        } catch (const std::bad_alloc&) {
          error = ENOMEM;
        }
        return error != 0 ? error : EIO;
      },
      // On the game's thread; the behaviour may be gone by then (the next level loaded).
      [i, retry, path, prefs, stored = std::move(stored)](int error) {
        --g_inFlight;
        if (error == 0) {
          if (retry) bd::Log::Write("save: level " + std::to_string(i) + " stored at last");
          if (unsavedLevel == i) unsavedLevel.reset();  // a later level queued since stays
          // A level end is a moment the store is worth a copy (restored from if it is ever damaged).
          prefs->Backup();
          if (stored) stored();
          return;
        }
        // Not lost: kept for the next save point, and the player is told once.
        if (g_inFlight == 0 || !unsavedLevel) unsavedLevel = i;
        const std::string why = bd::DescribeWriteError(error);
        bd::Log::Write("save: cannot write level " + std::to_string(i) + " to \"" + path + "\": " + why +
                       " (tried again at the next level start)");
        bd::Notice::Post("Progress can't be saved: " + why);
      });
}

}  // namespace game
