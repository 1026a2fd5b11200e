#include "app/App.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "app/GameSetup.h"
#include "backends/sqlite/SqliteAnalytics.h"
#include "backends/sqlite/SqlitePrefs.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/TouchInput.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataDir.h"

namespace bd {

namespace fs = std::filesystem;

std::string DefaultScenePath() {
  const char* relative = "assets/scenes/level.yaml";
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // From the build tree (build/burrowdash) or an installed bin/ beside share/.
    for (const fs::path& base : {exe.parent_path().parent_path(), exe.parent_path()}) {
      if (fs::exists(base / relative)) return (base / relative).string();
    }
  }
  if (fs::exists(relative)) return relative;
  return (fs::path(BURROWDASH_SOURCE_DIR) / relative).string();
}

int PrintPrefs(const std::string& dataDirArg) {
  const std::string path = ResolveDataDir(dataDirArg) + "/prefs.db";
  nlohmann::json j = nlohmann::json::object();
  // Reading must not create the store.
  if (fs::exists(path)) {
    try {
      for (const auto& [k, v] : SqlitePrefs::Open(path)->All()) j[k] = v;
    } catch (const StorageError& e) {
      std::cerr << e.what() << '\n';
      return 1;
    }
  }
  std::cout << j.dump() << '\n';
  return 0;
}

int PrintEvents(const std::string& dataDirArg) {
  const std::string path = ResolveDataDir(dataDirArg) + "/analytics.db";
  for (const ProgressionEvent& e : SqliteAnalytics::ReadAll(path)) {
    nlohmann::json j;
    j["time"] = e.time;
    j["session"] = e.session;
    j["build"] = e.build;
    j["status"] = ToString(e.status);
    j["progression"] = e.progression;
    if (e.score) j["score"] = *e.score;
    std::cout << j.dump() << '\n';
  }
  return 0;
}

int RunGame(const AppOptions& options) {
  if (!options.log.empty() && !Log::ToFile(options.log)) {
    std::cerr << options.log << ": cannot open the log file\n";
    return 1;
  }
  if (options.seed) Random::Seed(*options.seed);

  // The scene is checked whole before anything touches the data directory.
  ClassRegistry registry;
  RegisterAllClasses(registry);
  const std::string scenePath = options.scene.empty() ? DefaultScenePath() : options.scene;
  const SceneLoadResult scene = SceneLoader(registry).LoadFile(scenePath);
  if (!scene.ok()) {
    for (const std::string& e : scene.errors) std::cerr << e << '\n';
    std::cerr << "burrowdash: the scene has " << scene.errors.size() << " problem(s); not starting\n";
    return 2;
  }

  std::unique_ptr<Prefs> prefs;
  std::unique_ptr<Analytics> analytics;
  std::string dataDir;
  try {
    dataDir = ResolveDataDir(options.dataDir);
    EnsureDirectory(dataDir);
    prefs = SqlitePrefs::Open(dataDir + "/prefs.db");
    analytics = SqliteAnalytics::Open(dataDir + "/analytics.db", BURROWDASH_VERSION);
  } catch (const StorageError& e) {
    std::cerr << "burrowdash: " << e.what() << '\n';
    return 1;
  }

  Engine engine({prefs.get(), analytics.get(), dataDir});
  AddGameSystems(engine);
  if (TouchInput* input = TouchInput::Find(engine)) input->SetScreenSize(options.screenWidth, options.screenHeight);
  engine.LoadScene(scene.desc);

  if (!options.script.empty()) {
    Driver driver(engine, std::cout);
    AddGameCommands(driver);
    if (options.script == "-") return driver.Run(std::cin, "stdin", std::cerr);
    std::ifstream in(options.script);
    if (!in) {
      std::cerr << options.script << ": cannot open the script\n";
      return 2;
    }
    return driver.Run(in, options.script, std::cerr);
  }

  const double until = engine.time().gameTime() + options.seconds;
  while (engine.time().gameTime() < until - 1e-9) engine.RunFrame(Engine::kHeadlessFrame);
  std::cout << Summary(engine) << '\n';
  return 0;
}

bool ParseScreenSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto whole = [](std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 1 && out <= 16384;
  };
  return whole(std::string_view(text).substr(0, x), width) && whole(std::string_view(text).substr(x + 1), height);
}

int Main(int argc, char** argv) {
  CLI::App app{"Burrowdash: steer the runner, stack the cubes, kick them at the finish."};
  app.set_version_flag("--version", BURROWDASH_VERSION);
  AppOptions options;
  app.add_flag("--headless", options.headless, "Play without a window");
  app.add_option("--data-dir", options.dataDir, "Where the player's progress is kept");
  app.add_option("--seed", options.seed, "Seed the random generator (unseeded otherwise)");
  app.add_option("--scene", options.scene, "Scene file to play (default: the level scene)");
  app.add_option("--log", options.log, "Write the debug log to FILE instead of stderr");
  app.add_option("--script", options.script, "Run a driver script (FILE, or - for stdin)");
  app.add_option("--seconds", options.seconds, "Game time to play without a script")
      ->check(CLI::NonNegativeNumber);
  std::string screen;
  app.add_option("--screen", screen, "Headless screen size in pixels, WxH (default 1080x1920)")
      ->check([&options](const std::string& text) {
        return ParseScreenSize(text, options.screenWidth, options.screenHeight)
                   ? std::string()
                   : "must be WIDTHxHEIGHT in pixels, like 1080x1920, not \"" + text + "\"";
      });

  std::string toolDataDir;
  CLI::App* prefsCmd = app.add_subcommand("prefs", "Print the preference store as one JSON object");
  prefsCmd->add_option("--data-dir", toolDataDir, "Where the player's progress is kept");
  CLI::App* eventsCmd = app.add_subcommand("events", "Print analytics events, one JSON object per line");
  eventsCmd->add_option("--data-dir", toolDataDir, "Where the player's progress is kept");
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  const std::string& dir = toolDataDir.empty() ? options.dataDir : toolDataDir;
  if (*prefsCmd) return PrintPrefs(dir);
  if (*eventsCmd) return PrintEvents(dir);
  return RunGame(options);
}

}  // namespace bd
