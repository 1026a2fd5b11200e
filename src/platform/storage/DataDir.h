#pragma once

#include <string>

namespace bd {

/// Where the player's data lives: `explicitDir` when given, else $BURROWDASH_DATA_DIR, else
/// $XDG_DATA_HOME/burrowdash, else ~/.local/share/burrowdash. Never ends with a separator.
std::string ResolveDataDir(const std::string& explicitDir);

/// Creates the directory and its parents when missing; throws StorageError naming the path.
void EnsureDirectory(const std::string& path);

}  // namespace bd
