// The save file's reader over any bytes: never reads out of bounds, and whatever it accepts
// writes back to the same level.
#include <cstddef>
#include <cstdint>

#include "FuzzGame.h"
#include "progress/Player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto player = game::DecodePlayer({data, size});
  if (player) {
    const auto again = game::DecodePlayer(game::EncodePlayer(*player, game::kGameLibraryName));
    if (!again || again->level() != player->level()) bdfuzz::Finding("a level read does not write back");
  }
  return 0;
}
