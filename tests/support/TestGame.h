#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "platform/core/Screen.h"
#include "platform/input/TouchInput.h"
#include "backends/yaml/SceneRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Prefs.h"

namespace bdtest {

/// A headless engine with the game's systems (touch input, physics, machines) playing a scene
/// built from a YAML string. Loader errors fail the test that made it.
class TestGame {
 public:
  struct Options {
    std::vector<const bd::ClassInfo*> extra;  ///< test-only classes the YAML may name
    int screenWidth = bd::Screen::kHeadlessWidth;
    int screenHeight = bd::Screen::kHeadlessHeight;
    std::map<std::string, int> prefs;  ///< the preference store before the scene starts

    static Options Extra(std::vector<const bd::ClassInfo*> classes) {
      Options o;
      o.extra = std::move(classes);
      return o;
    }
    static Options Screen(int width) {
      Options o;
      o.screenWidth = width;
      return o;
    }
    static Options Prefs(std::map<std::string, int> values) {
      Options o;
      o.prefs = std::move(values);
      return o;
    }
  };
  explicit TestGame(const std::string& yaml) : TestGame(yaml, Options{}) {}
  TestGame(const std::string& yaml, Options options);

  bd::Engine& engine() { return *engine_; }
  bd::Scene& scene() { return engine_->scene(); }
  bd::TouchInput& input() { return *bd::TouchInput::Find(*engine_); }
  /// The object at `path` (inactive ones included); fails the test when there is none.
  bd::SceneObject& Obj(const std::string& path);
  template <typename T>
  T& Get(const std::string& path) {
    return Obj(path).Get<T>();
  }

  /// Headless frames of 1/60 s (60 frames are 50 physics steps).
  void Frames(int n) { engine_->RunFrames(n); }
  /// Frames of exactly one physics step (0.02 s) each.
  void Steps(int n);
  /// Feeds one finger event for the next frame.
  void Touch(bd::TouchEvent::Kind kind, float x, float y, int finger = 0) {
    input().Feed({kind, finger, bd::Vec2{x, y}});
  }

 private:
  bd::SceneRegistry registry_;
  bd::MemoryPrefs prefs_;
  bd::MemoryAnalytics analytics_;
  std::unique_ptr<bd::Engine> engine_;
};

/// Loads a scene string; the errors it reports, empty when it loads.
std::vector<std::string> LoadErrors(const std::string& yaml);

}  // namespace bdtest
