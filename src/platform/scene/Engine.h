#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/ObjectDesc.h"
#include "platform/scene/Scene.h"
#include "platform/storage/Prefs.h"

namespace bd {

/// What the engine gives game code beyond the scene: storage and analytics.
struct EngineServices {
  Prefs* prefs = nullptr;
  Analytics* analytics = nullptr;
  /// The persistent-data path, without a trailing separator.
  std::string dataDir;
};

/// Owns the current scene and runs the frame:
///   1. input  2. pending starts  3. physics steps (PhysicsStep(), world step, triggers)
///   4. Frame(), systems' per-frame work, timed routines  5. render  6. destruction.
class Engine {
 public:
  /// Headless frames are exactly this long, so 60 frames are 50 physics steps and 1 s.
  static constexpr double kHeadlessFrame = 1.0 / 60.0;

  explicit Engine(EngineServices services);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// Replaces the current scene with a fresh one built from `desc` and runs its starts.
  void LoadScene(std::shared_ptr<const SceneDesc> desc);
  /// Rebuilds the current scene from its description at the end of this frame.
  void RequestReload() { reloadRequested_ = true; }
  /// Rebuilds the current scene now (between frames).
  void Reload();
  bool HasScene() const { return scene_ != nullptr; }
  Scene& scene() const { return *scene_; }

  /// Runs one frame that lasted `seconds` (clamped to 0.25 s).
  void RunFrame(double seconds);
  /// Runs `n` headless frames (each headlessFrame() long).
  void RunFrames(int n);

  /// Engine clocks count in ticks of 1/3000 s, so frames and steps never drift apart.
  static constexpr long long kTicksPerSecond = 3000;
  /// The length of a headless frame: kHeadlessFrame unless set (for runs at other rates).
  double headlessFrame() const { return headlessFrame_; }
  /// Sets the headless frame and the physics step, in whole ticks (0.25 s at most); a value that
  /// is not a whole number of ticks is rounded to the nearest. Call before the first frame.
  void SetHeadlessFrame(double seconds);
  void SetPhysicsStep(double seconds);
  /// Seconds rounded to whole ticks as the setters store them; 0 when below one tick or above 0.25 s.
  static double ToTicks(double seconds);

  Time& time() { return time_; }
  /// The surface touches and UI are measured on (the headless size unless a window sets it).
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  /// How far the clock has run into the next physics step, 0..1: drawing blends the last two
  /// stepped poses by it.
  float stepFraction() const { return float(accumulatorTicks_) / float(stepTicks_); }

  /// Pausing (the window lost focus, the app went to the background) freezes the game: while
  /// paused a frame only gathers input (so a tap can resume) and draws, at most every
  /// kPausedDrawInterval seconds; game time, physics, Frame(), machines and routines stand
  /// still. Both take effect from the next frame and tell the systems and the listeners.
  static constexpr double kPausedDrawInterval = 0.1;
  void Pause() { SetPaused(true); }
  void Resume() { SetPaused(false); }
  bool paused() const { return paused_; }
  /// Calls `listener(paused)` on every change until removed; returns its id.
  int AddPauseListener(std::function<void(bool)> listener);
  void RemovePauseListener(int id);

  /// Asks the app to stop after this frame (the window was closed).
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  Prefs& prefs() const { return *services_.prefs; }
  Analytics& analytics() const { return *services_.analytics; }
  const std::string& dataDir() const { return services_.dataDir; }

  /// Adds a frame system; the engine keeps it for its whole life.
  void AddSystem(std::unique_ptr<EngineSystem> system);
  /// The first system that is a T. Found once a kind (a level's build asks for the physics
  /// system thousands of times); the answer is kept until a system is added.
  template <typename T>
  T* FindSystem() const {
    for (const auto& [type, found] : foundSystems_) {
      if (*type == typeid(T)) return static_cast<T*>(found);
    }
    T* found = nullptr;
    for (const auto& s : systems_) {
      if ((found = dynamic_cast<T*>(s.get()))) break;
    }
    foundSystems_.emplace_back(&typeid(T), found);
    return found;
  }

  /// See Component::StartRoutine.
  void StartRoutine(Component& owner, const char* name, double seconds, std::function<void()> resume);

 private:
  struct Routine {
    ObjectRef object;
    Component* owner;
    const char* name;
    double resumeAt;
    std::function<void()> resume;
  };

  void RunDueRoutines();
  void FreeRetired();
  void SetPaused(bool paused);
  void RunPausedFrame(double seconds);

  EngineServices services_;
  Time time_;
  Screen screen_;
  std::shared_ptr<const SceneDesc> desc_;
  std::unique_ptr<Scene> scene_;
  /// Scenes replaced and unloaded whose memory is still being freed, oldest first.
  std::vector<std::unique_ptr<Scene>> retired_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  mutable std::vector<std::pair<const std::type_info*, void*>> foundSystems_;  ///< FindSystem's answers
  std::vector<Routine> routines_;
  // Time kept in exact ticks so that headless frames and physics steps never drift apart.
  long long stepTicks_ = 60;  // 0.02 s
  double headlessFrame_ = kHeadlessFrame;
  long long accumulatorTicks_ = 0;
  long long totalTicks_ = 0;
  bool reloadRequested_ = false;
  bool quitRequested_ = false;
  bool paused_ = false;
  double pausedSinceDraw_ = 0;
  std::vector<std::pair<int, std::function<void(bool)>>> pauseListeners_;
  int nextPauseListener_ = 0;
};

}  // namespace bd
