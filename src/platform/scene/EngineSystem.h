#pragma once

namespace bd {

class Engine;
class Scene;

/// A subsystem that takes part in the frame: input, physics, state machines, rendering. Each
/// overrides the phases it needs; the engine calls systems in the order they were added.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// Frame step 1: gather this frame's input.
  virtual void BeginFrame(Engine& engine) { (void)engine; }
  /// Frame step 3, after every PhysicsStep(): advance the world by exactly `dt` and dispatch
  /// what the step produced (trigger contacts).
  virtual void StepPhysics(Engine& engine, float dt) { (void)engine; (void)dt; }
  /// Frame step 4, after every Frame(): per-frame work that follows the behaviours.
  virtual void AfterFrame(Engine& engine) { (void)engine; }
  /// Frame step 5.
  virtual void Render(Engine& engine) { (void)engine; }
  /// A scene has been built and its first starts have run.
  virtual void SceneLoaded(Scene& scene) { (void)scene; }
  /// The scene is about to be destroyed.
  virtual void SceneUnloading(Scene& scene) { (void)scene; }
  /// The engine was paused (focus lost, sent to the background) or resumed.
  virtual void PauseChanged(Engine& engine, bool paused) { (void)engine; (void)paused; }
};

}  // namespace bd
