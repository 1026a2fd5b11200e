#include "app/App.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <thread>
#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Display.h"
#include "app/Driver.h"
#include "app/Recording.h"
#include "app/GameSetup.h"
#ifndef __EMSCRIPTEN__
#include "backends/net/AnalyticsSender.h"
#endif
#include "backends/sqlite/SqliteAnalytics.h"
#include "backends/sqlite/SqlitePrefs.h"
#include "backends/sqlite/StoreRecovery.h"
#include "backends/yaml/SceneCache.h"
#include "backends/yaml/SceneLoader.h"
#include "level/LevelPlan.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Notice.h"
#include "platform/core/ParseNumber.h"
#include "platform/core/Random.h"
#include "platform/input/TouchInput.h"
#include "platform/input/TouchSink.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataDir.h"
#include "platform/storage/Files.h"
#ifdef __EMSCRIPTEN__
#include "app/web/WebAnalytics.h"
#include "app/web/WebPlay.h"
#define BD_START_STEP(name) MarkStartStep(name)
#else
#define BD_START_STEP(name) ((void)0)
#endif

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

// The tools read the stores as they are, whether or not a game is playing on them: nothing is
// created, converted or repaired (the game's next start does that), and anything wrong with a
// file is told with exit status 1.
int PrintPrefs(const std::string& dataDirArg) {
  const std::string path = ResolveDataDir(dataDirArg) + "/prefs.db";
  nlohmann::json j = nlohmann::json::object();
  if (KindOf(path) != FileKind::Missing) {
    try {
      for (const auto& [k, v] : SqlitePrefs::ReadOnlyAll(path)) j[k] = v;
    } catch (const std::exception& e) {
      std::cerr << "burrowdash prefs: " << e.what() << '\n';
      return 1;
    }
  }
  std::cout << j.dump() << '\n';
  return 0;
}

int PrintEvents(const std::string& dataDirArg) {
  const std::string path = ResolveDataDir(dataDirArg) + "/analytics.db";
  std::vector<ProgressionEvent> events;
  try {
    events = SqliteAnalytics::ReadAll(path);
  } catch (const std::exception& e) {
    std::cerr << "burrowdash events: " << e.what() << '\n';
    return 1;
  }
  for (const ProgressionEvent& e : events) {
    nlohmann::json j;
    j["time"] = e.time;
    j["session"] = e.session;
    j["build"] = e.build;
    j["status"] = ToString(e.status);
    j["progression"] = e.progression;
    if (e.score) j["score"] = *e.score;
    j["id"] = e.id;
    j["install"] = e.install;
    std::cout << j.dump() << '\n';
  }
  return 0;
}

void PlayFrame(Engine& engine, RealClock& clock, Autoplay* bot) {
  if (bot) {
    if (auto report = bot->BeforeFrame()) std::cout << report->Json() << std::endl;
  }
  const auto now = RealClock::Clock::now();
  engine.RunFrame(std::chrono::duration<double>(now - clock.last).count());
  clock.last = now;
}

namespace {

#ifndef __EMSCRIPTEN__
/// Runs frames on the real clock until the window closes, paced to the target frame rate; with a
/// bot, it touches before every frame.
void PlayInWindow(Engine& engine, Autoplay* bot) {
  using Clock = RealClock::Clock;
  RealClock clock;
  auto next = clock.last;
  while (!engine.quitRequested()) {
    PlayFrame(engine, clock, bot);
    // Paused, the game only waits for the tap that resumes it: a few frames a second will do.
    const int fps = engine.paused() ? 10 : engine.time().targetFrameRate();
    if (fps <= 0) continue;  // no target: as fast as it draws
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    // After a stall, start pacing afresh instead of racing to catch up.
    if (next < Clock::now() - std::chrono::milliseconds(100)) next = Clock::now();
    std::this_thread::sleep_until(next);
  }
}

#endif

/// What a running game holds, in one place on the heap: the browser's frames go on after
/// RunGame has handed them over.
struct RunningGame {
  SceneRegistry registry;
  SceneLoadResult scene;
  std::unique_ptr<DataDirLock> lock;  // let go last, after the stores are closed
  std::unique_ptr<Prefs> prefs;
  std::unique_ptr<Analytics> analytics;
  std::string dataDir;
  std::unique_ptr<Display> display;  // outlives the engine, whose systems draw through it
  std::unique_ptr<Engine> engine;
#ifndef __EMSCRIPTEN__
  std::unique_ptr<AnalyticsSender> sender;
  // A quit hands the last events over while the server takes them, but never holds up the
  // exit for long: what is left goes with the next start.
  static constexpr double kQuitDrainSeconds = 2;
  ~RunningGame() {
    // The last events may still be queued on the stores' writer: stored first, so that the
    // sender's last round carries them.
    if (sender && prefs) prefs->Settle();
    if (sender) sender->Stop(kQuitDrainSeconds);
  }
#endif
};

}  // namespace

int RunGame(const AppOptions& options) {
  if (!options.log.empty() && !Log::ToFile(options.log)) {
    std::cerr << options.log << ": cannot open the log file\n";
    return 1;
  }
#ifndef __EMSCRIPTEN__
  if (!options.replay.empty()) return ReplayGame(options);
#endif
  // A recording needs a seed to replay with: one is drawn when none is given.
  uint64_t seed = options.seed.value_or(0);
  if (!options.seed && !options.record.empty()) {
    std::random_device entropy;
    seed = (uint64_t(entropy()) << 32) | entropy();
  }
  if (options.seed || !options.record.empty()) Random::Seed(seed);

  auto game = std::make_unique<RunningGame>();
  // The scene is checked whole before anything touches the data directory.
  SceneRegistry& registry = game->registry;
  RegisterAllClasses(registry);
  BD_START_STEP("classes");
  const std::string scenePath = options.scene.empty() ? DefaultScenePath() : options.scene;
  // Through the compiled copy in the cache folder while the files are unchanged. A page starts
  // on a fresh memory file system every time, where a copy would be written and never read.
#ifdef __EMSCRIPTEN__
  const SceneLoadResult& scene = game->scene = SceneLoader(registry).LoadFile(scenePath);
#else
  const SceneLoadResult& scene = game->scene = LoadSceneCached(registry, scenePath, SceneCachePath(scenePath));
#endif
  if (!scene.ok()) {
    for (const std::string& e : scene.errors) std::cerr << e << '\n';
    std::cerr << "burrowdash: the scene has " << scene.errors.size() << " problem(s); not starting\n";
    return 2;
  }
  BD_START_STEP("scene");

  std::unique_ptr<Prefs>& prefs = game->prefs;
  std::unique_ptr<Analytics>& analytics = game->analytics;
  std::string& dataDir = game->dataDir;
  // Damaged stores are recovered and a full disk is told, never a reason not to start.
  dataDir = ResolveDataDir(options.dataDir);
  try {
    EnsureDirectory(dataDir);
    // One writer per data directory: a second game on the same data would undo the first's
    // progress with its own older view of it, so it plays on a copy and stores nothing. Before
    // any recovery, so that two starts never both repair (and both reset) a damaged store.
    std::string why;
    const DataDirLock::Outcome lock = DataDirLock::TryAcquire(dataDir, game->lock, why);
    if (lock == DataDirLock::Outcome::HeldByAnother) {
      Log::Write("burrowdash: another game is playing on \"" + dataDir + "\" (" + why +
                 "); this one plays read-only and stores nothing");
      Notice::Post("Open in another window: progress not saved");
      prefs = OpenPrefsAsGuest(dataDir + "/prefs.db");
      analytics = std::make_unique<MemoryAnalytics>();
    } else {
      if (lock == DataDirLock::Outcome::Unavailable) Log::Write("burrowdash: no lock on the data directory: " + why);
      prefs = OpenPrefsRecovering(dataDir + "/prefs.db");
      analytics = OpenAnalyticsRecovering(dataDir + "/analytics.db", BURROWDASH_VERSION);
      // The frame that ends a level only queues its writes; a thread stores them.
      UseGameWriters(*prefs, *analytics, lock == DataDirLock::Outcome::Held);
    }
  } catch (const StorageError& e) {
    Log::Write(std::string("burrowdash: ") + e.what() + "; this run's progress is kept in memory");
    Notice::Post("Progress can't be saved: the data folder cannot be made");
    prefs = std::make_unique<MemoryPrefs>();
    analytics = std::make_unique<MemoryAnalytics>();
  }
  BD_START_STEP("stores");

  // A seeded run is a fresh install of that seed: the same levels get the same layouts (and a
  // recording keeps the seed among the progress it stores).
  if (options.seed) prefs->SetInt(game::LevelPlan::kInstallSeedKey, game::LevelPlan::InstallSeedFrom(*options.seed));

  // The events carry the install's own anonymous id, and go out only while the player lets them.
  analytics->SetSharing(!prefs->HasKey(kShareUsageDataKey) || prefs->GetInt(kShareUsageDataKey) != 0);
#ifndef __EMSCRIPTEN__
  auto* outbox = dynamic_cast<SqliteAnalytics*>(analytics.get());
  AnalyticsEndpoint endpoint = ReadAnalyticsSettings(dataDir + "/analytics.json");
  if (!options.analyticsUrl.empty()) endpoint.url = options.analyticsUrl;
  if (outbox && !endpoint.url.empty()) {
    game->sender = std::make_unique<AnalyticsSender>(SqliteOutbox::At(outbox->path()), endpoint);
    AnalyticsSender* sender = game->sender.get();
    outbox->OnChange([sender](bool sharing) { sender->SetSharing(sharing); });
    sender->SetSharing(analytics->sharing());
    sender->Start();
  }
#else
  // The page delivers from its own script, between frames; the endpoint is the page's setting.
  if (auto* outbox = dynamic_cast<SqliteAnalytics*>(analytics.get())) ServeOutboxToPage(*outbox);
#endif

  std::unique_ptr<Display>& display = game->display;
  if (!options.headless || !options.screenshot.empty()) {
    std::string error;
    display = Display::Open({options.width, options.height, !options.screenshot.empty()}, error);
    if (!display) {
      if (!options.screenshot.empty()) {
        std::cerr << "burrowdash: cannot draw the screenshot: " << error << '\n';
        return 1;
      }
      std::cerr << "burrowdash: no display (" << error << "); playing headless\n";
    }
  }
  BD_START_STEP("display");

  game->engine = std::make_unique<Engine>(EngineServices{prefs.get(), analytics.get(), dataDir});
  Engine& engine = *game->engine;
  if (options.frameTime > 0) engine.SetHeadlessFrame(options.frameTime);
  if (options.stepTime > 0) engine.SetPhysicsStep(options.stepTime);
  // A window sets the screen from its drawable size; headless, --screen does.
  if (!display) engine.screen() = {options.screenWidth, options.screenHeight};
  AddGameSystems(engine, [&](TouchSink& input) {
    if (display) display->AddInputSystem(engine, input);
  });
  BD_START_STEP("systems");
  // A window played live pulls its sound as it plays; scripted and headless runs hand over
  // exactly each frame's samples, so what is heard follows game time.
  // Headless, the output is opened only when asked for (--audio, or an output named by
  // SDL_AUDIODRIVER, as a recording of the sound does): looking for a sound card can keep a start
  // waiting longer than the whole of the rest of it.
  if (options.screenshot.empty()) {
    const bool live = display && display->visible() && options.script.empty();
    const bool output = !options.headless || options.audio || AudioOutputNamed();
    engine.AddSystem(OpenAudio(prefs.get(), !live, output));
  }
  BD_START_STEP("audio");
  if (display) display->AddRenderSystem(engine);
  BD_START_STEP("render");
  // Declared after the engine, so that it writes the end state before the engine goes.
  struct FinishRecording {
    Engine& engine;
    Recorder* recorder = nullptr;
    ~FinishRecording() {
      if (recorder) recorder->Finish(engine);
    }
  } finishRecording{engine};
#ifndef __EMSCRIPTEN__
  // (The page records, replays, scripts, takes screenshots and runs the bot never: those paths
  // stay out of its download.)
  if (!options.record.empty()) {
    auto recorder = std::make_unique<Recorder>();
    std::string error;
    if (!recorder->Open(options.record, seed, HashSceneFiles(scene.files), *prefs, dataDir,
                        engine.time().physicsStepSeconds(), engine.screen(), error)) {
      std::cerr << "burrowdash: " << error << '\n';
      return 1;
    }
    finishRecording.recorder = recorder.get();
    TouchInput::Find(engine)->AddListener(*recorder);
    engine.AddSystem(std::move(recorder));
  }
#endif
  engine.LoadScene(scene.desc);
  BD_START_STEP("level");

#ifdef __EMSCRIPTEN__
  if (!display || !display->visible()) {
    std::cerr << "burrowdash: the page has no display to play in\n";
    return 1;
  }
  // The page's log is the browser's console; a file under /data would be stored every frame.
  game.release();  // kept for the life of the page
  PlayInBrowser(engine);  // hands the frames to the browser and does not return
  return 0;
#else

  AutoplayOptions bot{options.levels, options.skill, options.seed.value_or(std::random_device{}())};
  if (!options.screenshot.empty()) {
    // With --autoplay the bot plays those frames (its lines still print).
    std::optional<Autoplay> player;
    if (options.autoplay) player.emplace(engine, bot);
    for (int i = 0; i < options.frames; ++i) {
      if (player) {
        if (auto report = player->BeforeFrame()) std::cout << report->Json() << std::endl;
      }
      engine.RunFrame(engine.headlessFrame());
    }
    std::string error;
    if (!display->Screenshot(engine, options.screenshot, error)) {
      std::cerr << "burrowdash: " << error << '\n';
      return 1;
    }
    return 0;
  }

  if (!options.script.empty()) {
    Driver driver(engine, std::cout);
    AddGameCommands(driver);
    if (display) {
      display->AddCommands(driver);
    } else {
      AddHeadlessScreenshotCommand(driver);
    }
    if (options.script == "-") return driver.Run(std::cin, "stdin", std::cerr);
    std::ifstream in(options.script);
    if (!in) {
      std::cerr << options.script << ": cannot open the script\n";
      return 2;
    }
    return driver.Run(in, options.script, std::cerr);
  }

  if (display && display->visible()) {
    // The debug log of a windowed game goes to the data directory unless --log says where.
    if (options.log.empty()) Log::ToFile(dataDir + "/burrowdash.log");
    std::optional<Autoplay> player;
    if (options.autoplay) player.emplace(engine, bot);
    PlayInWindow(engine, player ? &*player : nullptr);
    if (!player) std::cout << Summary(engine) << '\n';
  } else if (options.secondsGiven && !options.autoplay) {
    const double until = engine.time().gameTime() + options.seconds;
    while (engine.time().gameTime() < until - 1e-9) engine.RunFrame(engine.headlessFrame());
    std::cout << Summary(engine) << '\n';
  } else {
    return Autoplay(engine, bot).Run(std::cout, std::cerr);
  }
  return 0;
#endif
}

bool ParseSeconds(const std::string& text, double& seconds) { return ParseNumber(text, seconds); }

bool ParseScreenSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto whole = [](std::string_view s, int& out) { return ParseNumber(s, out) && out >= 16 && out <= 8192; };
  return whole(std::string_view(text).substr(0, x), width) && whole(std::string_view(text).substr(x + 1), height);
}

int Main(int argc, char** argv) {
  CLI::App app{"Burrowdash: steer the runner, stack the cubes, kick them at the finish."};
  app.set_version_flag("--version", BURROWDASH_VERSION);
  AppOptions options;
  app.add_flag("--headless", options.headless, "Play without a window");
  app.add_flag("--audio", options.audio,
               "Open the sound output headless too (SDL_AUDIODRIVER naming a driver does the same)");
  app.add_option("--data-dir", options.dataDir, "Where the player's progress is kept");
  app.add_option("--seed", options.seed, "Seed the random generator (unseeded otherwise) and store N as the install seed that the levels' layouts are drawn from");
  app.add_option("--scene", options.scene, "Scene file to play (default: the level scene)");
  app.add_option("--log", options.log, "Write the debug log to FILE instead of stderr");
  app.add_option("--script", options.script, "Run a driver script (FILE, or - for stdin)");
  app.add_option("--record", options.record, "Record the run to FILE (touches, frames, end state)");
  app.add_option("--replay", options.replay, "Play a recording back and print the end state's hash");
  CLI::Option* seconds = app.add_option("--seconds", options.seconds,
                                        "Headless without a script: play S seconds with nobody touching")
                            ->check(CLI::NonNegativeNumber);
  app.add_flag("--autoplay", options.autoplay, "Let the bot play (the default headless run)");
  app.add_option("--levels", options.levels, "Levels the bot plays (default 3)")->check(CLI::Range(1, 1000000));
  app.add_option("--skill", options.skill, "The bot's skill from 0 (never steers) to 1 (default 1)")
      ->check(CLI::Range(0.0, 1.0));
  std::string size;
  app.add_option("--size", size, "Window size WxH in screen coordinates (default 540x960)");
  app.add_option("--screenshot", options.screenshot,
                 "Write the frame as PNG to FILE after --frames frames (offscreen) and stop");
  app.add_option("--frames", options.frames, "Frames to run before --screenshot (default 1)")
      ->check(CLI::NonNegativeNumber);
  std::string screen;
  CLI::Option* screenOption = app.add_option("--screen", screen, "Headless screen size in pixels, WxH (default 1080x1920)")
      ->check([&options](const std::string& text) {
        return ParseScreenSize(text, options.screenWidth, options.screenHeight)
                   ? std::string()
                   : "must be WIDTHxHEIGHT in pixels, like 1080x1920, not \"" + text + "\"";
      });

  // Frames and steps are whole ticks of the engine's clock, from one tick to a quarter second.
  auto tickTime = [](std::string example) {
    return [example](const std::string& text) -> std::string {
      double s = 0;
      if (ParseSeconds(text, s) && Engine::ToTicks(s) > 0) return {};
      return "must be seconds from 1/3000 to 0.25, like " + example + ", not \"" + text + "\"";
    };
  };
  app.add_option("--frame-time", options.frameTime,
                 "Headless frame length in seconds (default 1/60); a window runs on the real clock")
      ->check(tickTime("0.0166667"));
  app.add_option("--step-time", options.stepTime, "Physics step length in seconds (default 0.02)")
      ->check(tickTime("0.02"));

  app.add_option("--analytics-url", options.analyticsUrl,
                 "Deliver the progression events to this analytics server (default: analytics.json "
                 "in the data directory; none: nothing is sent)")
      ->check([](const std::string& text) {
        return text.starts_with("http://") || text.starts_with("https://")
                   ? std::string()
                   : "must start with http:// or https://, not \"" + text + "\"";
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
  if (!size.empty() && !ParseScreenSize(size, options.width, options.height)) {
    std::cerr << "--size: \"" << size << "\" is not WIDTHxHEIGHT, like 540x960\n";
    return 2;
  }
  options.secondsGiven = seconds->count() > 0;
  options.screenGiven = screenOption->count() > 0;
  const std::string& dir = toolDataDir.empty() ? options.dataDir : toolDataDir;
  if (*prefsCmd) return PrintPrefs(dir);
  if (*eventsCmd) return PrintEvents(dir);
  return RunGame(options);
}

}  // namespace bd
