#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace bd {

/// The command line of the game itself (see docs/driver.md and the README).
struct AppOptions {
  bool headless = false;
  /// Open the sound output even headless (where nobody listens it is left shut unless asked).
  bool audio = false;
  std::string dataDir;
  std::optional<uint64_t> seed;
  std::string scene;
  std::string log;
  std::string script;  ///< a file, or "-" for standard input
  double seconds = 30;
  bool secondsGiven = false;  ///< --seconds on the command line: a timed run instead of the bot
  /// The autoplay bot (the default headless run without a script): levels to play, skill 0..1.
  bool autoplay = false;
  int levels = 3;
  double skill = 1;
  /// The headless screen in pixels, for touch positions and the steering gain.
  int screenWidth = 1080, screenHeight = 1920;
  bool screenGiven = false;  ///< --screen on the command line: a replay plays on it, not the recorded one
  /// Window size in screen coordinates (also the offscreen surface's).
  int width = 540;
  int height = 960;
  /// Write the frame after `frames` frames as PNG to this file (offscreen, no display needed).
  std::string screenshot;
  /// Record the run (seed, scene, progress, touches, frames, end state) to this file, or play
  /// such a file back (src/app/Recording.h).
  std::string record;
  std::string replay;
  int frames = 1;
  /// Headless frame and physics step lengths in seconds; 0 keeps 1/60 s and 0.02 s. Both are
  /// rounded to the engine's 1/3000 s ticks.
  double frameTime = 0;
  double stepTime = 0;
  /// Where the progression events are delivered; overrides analytics.json in the data directory.
  std::string analyticsUrl;
};

/// Reads "WxH" (for example 1080x1920); false unless both are whole numbers from 16 to 8192.
bool ParseScreenSize(const std::string& text, int& width, int& height);
/// Reads a whole decimal number of seconds; false on anything else.
bool ParseSeconds(const std::string& text, double& seconds);

/// Parses the command line and runs the game or one of its tools; returns the exit status.
int Main(int argc, char** argv);

/// Loads the scene, opens the player's data and plays: in a window until it is closed, or
/// headless (a script or a timed run) with --headless or when there is no display.
int RunGame(const AppOptions& options);
/// Prints the preference store as one JSON object.
int PrintPrefs(const std::string& dataDir);
/// Prints the analytics outbox, one JSON object per line.
int PrintEvents(const std::string& dataDir);

class Autoplay;
class Engine;

/// The real clock of a visible window: when the previous frame ran.
struct RealClock {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
};
/// Runs one frame of a visible window with the real time since the previous one, a bot's touches
/// first when one plays. The desktop's loop (which then paces to the target frame rate) and the
/// browser's animation frames call it.
void PlayFrame(Engine& engine, RealClock& clock, Autoplay* bot = nullptr);

/// The level scene shipped with the game.
std::string DefaultScenePath();

}  // namespace bd
