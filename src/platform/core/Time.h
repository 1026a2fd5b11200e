#pragma once

namespace bd {

/// The clocks game code reads. Headless runs advance a virtual clock of exactly 1/60 s a frame
/// unless the engine was given another frame time.
class Time {
 public:
  static constexpr float kPhysicsStep = 0.02f;

  /// Seconds since the game started, advanced once per frame.
  double gameTime() const { return gameTime_; }
  /// The elapsed time of this frame.
  float frameTime() const { return frameTime_; }
  /// The duration of one physics step: 0.02 s unless the engine was given another.
  float physicsStepTime() const { return float(physicsStep_); }
  /// The same, unrounded, for code that multiplies it by a step count.
  double physicsStepSeconds() const { return physicsStep_; }
  /// The step time inside PhysicsStep(), the frame time anywhere else.
  float deltaTime() const { return inPhysicsStep_ ? physicsStepTime() : frameTime_; }

  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  /// Frames run since the engine started.
  long long frameCount() const { return frameCount_; }

 private:
  friend class Engine;
  double gameTime_ = 0;
  float frameTime_ = 0;
  double physicsStep_ = kPhysicsStep;
  bool inPhysicsStep_ = false;
  int targetFrameRate_ = 60;
  long long frameCount_ = 0;
};

}  // namespace bd
