#pragma once

// What the fuzz targets share: the game's classes registered once, a quiet log, and a headless
// engine over stores in memory with a data directory of its own.
//
// Not the tests' SceneTestContext on purpose: a fuzz target runs millions of inputs in one
// process without gtest (a failure there is an abort that libFuzzer reports), so it registers
// the classes once, makes one data directory for the process, and fails by Finding().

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
#include "support/TempDir.h"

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

/// A data directory for this fuzzing process, removed when it exits normally (a finding's abort
/// leaves it for the OS to clean).
inline const std::string& DataDir() {
  static const bdtest::TempDir dir("bd-fuzz");
  return dir.path();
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
