#pragma once

namespace bd {

/// The clocks game code reads. Headless runs advance a virtual clock of exactly 1/60 s a frame.
class Time {
 public:
  static constexpr float kPhysicsStep = 0.02f;

  /// Seconds since the game started, advanced once per frame.
  double gameTime() const { return gameTime_; }
  /// The elapsed time of this frame.
  float frameTime() const { return frameTime_; }
  /// The duration of one physics step: always 0.02 s.
  float physicsStepTime() const { return kPhysicsStep; }
  /// The step time inside PhysicsStep(), the frame time anywhere else.
  float deltaTime() const { return inPhysicsStep_ ? kPhysicsStep : frameTime_; }
  bool inPhysicsStep() const { return inPhysicsStep_; }

  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  /// Frames run since the engine started.
  long long frameCount() const { return frameCount_; }

 private:
  friend class Engine;
  double gameTime_ = 0;
  float frameTime_ = 0;
  bool inPhysicsStep_ = false;
  int targetFrameRate_ = 60;
  long long frameCount_ = 0;
};

}  // namespace bd
