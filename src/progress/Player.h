#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace game {

/// The player's saved progress: a plain record, written to and read from the save file.
class Player {
 public:
  Player() = default;
  explicit Player(int level) : _level(level) {}

  /// The highest level reached.
  int level() const { return _level; }

 private:
  // Named as it appears in the save file, which records the member by this name.
  int32_t _level = 0;
};

/// The library name the game writes into its save files.
constexpr const char* kGameLibraryName =
    "Burrowdash, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

/// The save file is read only when it is at most this large (a real one is about 120 bytes).
constexpr size_t kMaxSaveFileBytes = 4096;

/// The save file's bytes for `p`: a binary record stream holding one class "Player" with one
/// Int32 member "_level", declared as coming from the library `libraryName`.
std::vector<uint8_t> EncodePlayer(const Player& p, std::string_view libraryName);

/// Reads a save file written by EncodePlayer (any library name and ids): exactly that sequence of
/// records, bounds-checked throughout; anything else, including truncation, gives nullopt. Bytes
/// after the end marker are ignored.
std::optional<Player> DecodePlayer(std::span<const uint8_t> bytes);

}  // namespace game
