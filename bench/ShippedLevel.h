#pragma once

// The shipped level loaded headless with the game's systems, memory stores and a fixed seed: what
// the per-frame benchmarks of the level's behaviours start from.

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "app/App.h"
#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace bdbench {

struct ShippedLevel {
  bd::MemoryPrefs prefs;
  bd::MemoryAnalytics analytics;
  bd::SceneRegistry registry;
  std::unique_ptr<bd::Engine> engine;

  explicit ShippedLevel(uint64_t seed = 7) {
    bd::Random::Seed(seed);
    bd::Log::SetQuiet(true);
    bd::RegisterAllClasses(registry);
    engine = std::make_unique<bd::Engine>(bd::EngineServices{&prefs, &analytics, "/tmp"});
    bd::AddGameSystems(*engine);
    const bd::SceneLoadResult r = bd::SceneLoader(registry).LoadFile(bd::DefaultScenePath());
    if (!r.ok()) throw std::runtime_error(r.errors.front());
    engine->LoadScene(r.desc);
  }
};

}  // namespace bdbench
