#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Screen.h"
#include "platform/input/TouchSink.h"
#include "platform/scene/EngineSystem.h"

namespace bd {

class Engine;
class Prefs;
struct AppOptions;

/// A recording of one run, for a bug report that is one file: the seed, a hash of the scene's
/// files, the player's stored progress at the start, every touch event with the frame it took
/// effect in, every frame's length, and the state hash at the end. Text, one item a line:
///
///   burrowdash-recording 1
///   seed 12345
///   scene 9f3a...          FNV-1a 64 of the scene's files, names and bytes
///   pref Diamsus 700       the preference store at the start, one line a key
///   save 0001000000ff...   the save file's first 4 KiB, hex (absent: no save file)
///   screen 1080 2400       the screen in pixels at the start, and again before a frame where
///                          a window changed size
///   t down 0 540 1500.25   a touch event (down, move, hold, up, cancel; finger; x; y, exact) ...
///   f 50                   ... of the frame that ends here, 50 ticks of 1/3000 s long
///   state 0c1d...          the state hash after the last frame
///
/// `--replay` plays it back over a copy of that progress (nothing of the player's is touched)
/// and prints "state HASH": the same on every replay, and the recorded one when nothing differs.
/// Headless, it plays on the recorded screen unless `--screen` gives another. Every number is
/// read whole by the platform's number parser; a bad one is FILE:LINE:COLUMN, exit 2.
class Recorder : public EngineSystem, public TouchSink {
 public:
  /// Starts writing `path`; false (with `error`) when it cannot be written. A physics step other
  /// than 0.02 s is written down too, so the replay steps alike.
  bool Open(const std::string& path, uint64_t seed, const std::string& sceneHash, Prefs& prefs,
            const std::string& dataDir, double physicsStep, const Screen& screen, std::string& error);
  /// Writes the state hash and closes the file.
  void Finish(Engine& engine);

  void PushTouch(const TouchEvent& event) override;  // every event as TouchInput applies it
  void BeginFrame(Engine& engine) override;           // after TouchInput's: closes the frame

 private:
  std::ofstream out_;
  std::vector<TouchEvent> pending_;
  Screen screen_;
  bool finished_ = false;
};

/// FNV-1a 64 of each file's name (as given) and bytes, as 16 hex digits.
std::string HashSceneFiles(const std::vector<std::string>& files);

/// A hash of what a run leaves: every object's name, active flag and local pose (bit for bit),
/// the preference store, the level counters and the clock. 16 hex digits.
std::string StateHash(Engine& engine);

/// Plays the recording at `options.replay`: headless, or in a window without --headless.
/// Prints "state HASH" and a line saying whether it matches the recorded one; 0 when it does
/// (or none was recorded), 1 when it differs, 2 when the file or the scene is not the one.
int ReplayGame(const AppOptions& options);

}  // namespace bd
