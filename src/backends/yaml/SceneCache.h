#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backends/yaml/SceneLoader.h"

namespace bd {

/// Loads a scene file through a compiled form of it kept in `cacheFile`. The scene files stay the
/// truth: the cache names every file the scene was read from with a hash of the content the
/// loader read, and is used only while all of them, the format's version and the classes,
/// fields, actions and sections it names are unchanged (not the program: a rebuild that reads
/// scenes the same keeps it). It holds the whole description, the subsystems' sections
/// (machines, animations) with their places in the files included, so a start from it parses no
/// text. The cache is read as hostile input: a regular file only (never a FIFO, a device or
/// through a link), bounded in size, its counts by the loader's limits, each value of its
/// field's or parameter's kind, every index and name it holds checked, the scene's load checks
/// run on what it gives. A missing, stale, damaged or refused cache is rebuilt from the files,
/// silently; a cache that cannot be written only costs the next start its speed; nothing in it
/// stops a start. An empty `cacheFile` loads from the files and keeps nothing.
/// Errors are the loader's own, from the files.
/// `fromCache`, when given, tells whether the cache served the load.
SceneLoadResult LoadSceneCached(const SceneRegistry& registry, const std::string& path, const std::string& cacheFile,
                                bool* fromCache = nullptr);

/// Where the cache of a scene file is kept: "scene-<hash of its absolute path>.bdcache" in
/// `cacheDir`; "" when `cacheDir` is "" (no cache).
std::string SceneCachePath(const std::string& scenePath, const std::string& cacheDir);
/// The same in the user's cache folder (ResolveCacheDir: $XDG_CACHE_HOME/burrowdash, else
/// ~/.cache/burrowdash; the page's memory in the browser): never beside the scene, which may be
/// read-only or the user's own folder.
std::string SceneCachePath(const std::string& scenePath);

/// The compiled form of a loaded description, as the cache holds it (for tests: two loads that
/// give equal bytes gave the same description, extensions aside).
std::string CompileSceneDesc(const SceneDesc& desc);

/// The cache reader on `bytes` as if read from the cache of `path`: the description, or nullptr
/// when the cache is refused (never an exception). For tests and the fuzz target.
std::shared_ptr<const SceneDesc> ReadSceneCache(const SceneRegistry& registry, const std::string& path,
                                                const std::string& bytes);

/// A cache holding `body` (a description as CompileSceneDesc gives it, or any bytes) for a scene
/// read from `files`, with the header and the checksum this program writes: how a test or the
/// fuzz target makes a crafted cache that passes every check but the description's own.
std::string SealSceneCache(const SceneRegistry& registry, const std::vector<std::string>& files,
                           const std::string& body);

/// `bytes` with the checksum a cache ends with appended, and the program's fingerprint written
/// over bytes 8..15 (the format's header) when there are that many.
std::string ChecksumSceneCache(const SceneRegistry& registry, std::string bytes);

}  // namespace bd
