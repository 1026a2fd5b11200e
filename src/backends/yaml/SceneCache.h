#pragma once

#include <string>

#include "backends/yaml/SceneLoader.h"

namespace bd {

/// Loads a scene file through a compiled form of it kept in `cacheFile`. The scene files stay the
/// truth: the cache names every file the scene was read from with a hash of the content the
/// loader read, and is used only while all of them, the format, the program that wrote it (its
/// build id) and the classes and fields it names are unchanged. The cache is read as hostile
/// input: a regular file only (never a FIFO, a device or through a link), bounded in size, its
/// counts by the loader's limits, each value of its field's type, the scene's load checks run on
/// what it gives. A missing, stale, damaged or refused cache is rebuilt from the files, silently;
/// a cache that cannot be written only costs the next start its speed; nothing in it stops a
/// start. Sections that subsystems read themselves (machines, animations) are read from their
/// files again, so their places in messages stay exact.
/// Errors are the loader's own, from the files.
/// `fromCache`, when given, tells whether the cache served the load.
SceneLoadResult LoadSceneCached(const SceneRegistry& registry, const std::string& path, const std::string& cacheFile,
                                bool* fromCache = nullptr);

/// Where the cache of a scene file is kept: beside it, "assets/scenes/.level.yaml.bdcache".
std::string SceneCachePath(const std::string& scenePath);

/// The compiled form of a loaded description, as the cache holds it (for tests: two loads that
/// give equal bytes gave the same description, extensions aside).
std::string CompileSceneDesc(const SceneDesc& desc);

}  // namespace bd
