#pragma once

namespace game {

/// The execution orders of the game's classes that others copy from at their start (lower
/// starts first; every other class runs at 0). The chain: the status hub loads the economy, the
/// save file gives the level, the level counter publishes it, the level plan hands out its band.
namespace StartOrder {
inline constexpr int kStatusHub = -300;     ///< loads the economy that others copy at start
inline constexpr int kSaveSystem = -200;    ///< reads the saved level
inline constexpr int kLevelCounter = -100;  ///< publishes the level to builders and spawners
}  // namespace StartOrder

}  // namespace game
