#pragma once

// What the fuzz targets share: the game's classes registered once, a quiet log, and a headless
// engine over stores in memory with a data directory of its own.

#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "backends/yaml/SceneRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace bdfuzz {

inline bd::SceneRegistry& Registry() {
  static bd::SceneRegistry* registry = [] {
    auto* r = new bd::SceneRegistry;
    bd::RegisterAllClasses(*r);
    bd::Log::SetQuiet(true);
    return r;
  }();
  return *registry;
}

/// A data directory under /tmp for this fuzzing process (left for the OS to clean).
inline const std::string& DataDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/bd-fuzz-XXXXXX";
    return std::string(::mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  return dir;
}

struct Game {
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  std::unique_ptr<bd::Engine> engine;

  Game() {
    Registry();
    engine = std::make_unique<bd::Engine>(bd::EngineServices{&prefs, &analytics, DataDir()});
    bd::AddGameSystems(*engine);
  }
};

/// Stops the process the way libFuzzer reports as a finding, with the reason on stderr.
[[noreturn]] inline void Finding(const std::string& why) {
  fprintf(stderr, "FINDING: %s\n", why.c_str());
  abort();
}

}  // namespace bdfuzz
