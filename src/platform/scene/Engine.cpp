#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace bd {

Engine::Engine(EngineServices services) : services_(std::move(services)) {}

Engine::~Engine() {
  if (scene_) {
    for (auto& s : systems_) s->SceneUnloading(*scene_);
    scene_.reset();
  }
  retired_.clear();
}

void Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
  systems_.push_back(std::move(system));
  foundSystems_.clear();
}

void Engine::LoadScene(std::shared_ptr<const SceneDesc> desc) {
  std::unique_ptr<Scene> old;
  if (scene_) {
    for (auto& s : systems_) s->SceneUnloading(*scene_);
    // The old scene's objects are destroyed here, every hook in its order, with no current
    // scene (as when it was freed whole); their memory goes on the next frames (FreeRetired).
    old = std::move(scene_);
    old->Unload();
  }
  routines_.clear();
  desc_ = std::move(desc);
  scene_ = std::make_unique<Scene>(*this, desc_);
  if (old) {
    scene_->TakeNamesFrom(*old);
    retired_.push_back(std::move(old));
  }
  scene_->Load();
  scene_->RunPendingStarts();
  for (auto& s : systems_) s->SceneLoaded(*scene_);
}

void Engine::Reload() {
  // Cleared before loading, so a reload requested while the new scene starts is not lost.
  reloadRequested_ = false;
  if (desc_) LoadScene(desc_);
}

void Engine::RunFrames(int n) {
  for (int i = 0; i < n; ++i) RunFrame(headlessFrame_);
}

double Engine::ToTicks(double seconds) {
  // Written as a negation so that NaN is rejected along with zero and negative values.
  if (!(seconds > 0) || seconds > 0.25 + 1e-12) return 0;
  const long long ticks = std::llround(seconds * double(kTicksPerSecond));
  // For example, 1/60 s becomes 50 ticks, while 0.0001 s rounds from 0.3 to 0 ticks and is
  // refused.
  return ticks < 1 ? 0 : double(ticks) / double(kTicksPerSecond);
}

void Engine::SetHeadlessFrame(double seconds) {
  if (const double t = ToTicks(seconds); t > 0) headlessFrame_ = t;
}

void Engine::SetPhysicsStep(double seconds) {
  if (const double t = ToTicks(seconds); t > 0) {
    stepTicks_ = std::llround(t * double(kTicksPerSecond));
    time_.physicsStep_ = t;
  }
}

void Engine::RunFrame(double seconds) {
  if (!scene_) return;
  if (paused_) {
    RunPausedFrame(seconds);
    return;
  }
  const double clamped = std::clamp(seconds, 0.0, 0.25);
  const long long ticks = std::llround(clamped * kTicksPerSecond);
  time_.frameTime_ = float(ticks) / float(kTicksPerSecond);
  totalTicks_ += ticks;
  time_.gameTime_ = double(totalTicks_) / double(kTicksPerSecond);
  ++time_.frameCount_;

  for (auto& s : systems_) s->BeginFrame(*this);
  scene_->RunPendingStarts();

  accumulatorTicks_ += ticks;
  while (accumulatorTicks_ >= stepTicks_) {
    accumulatorTicks_ -= stepTicks_;
    time_.inPhysicsStep_ = true;
    scene_->RunPhysicsSteps();
    for (auto& s : systems_) s->StepPhysics(*this, time_.physicsStepTime());
    time_.inPhysicsStep_ = false;
    scene_->RunPendingStarts();
  }

  scene_->RunFrames();
  for (auto& s : systems_) s->AfterFrame(*this);
  RunDueRoutines();

  for (auto& s : systems_) s->Render(*this);

  scene_->EndOfFrame(time_.gameTime_);
  FreeRetired();
  if (reloadRequested_) Reload();
}

void Engine::FreeRetired() {
  // A slice a frame: a level's objects are freed over a few frames of the next one's start,
  // a few tens of microseconds each, rather than all in the frame that built it.
  constexpr size_t kObjectsPerFrame = 400;
  if (!retired_.empty() && retired_.front()->FreeRetired(kObjectsPerFrame)) retired_.erase(retired_.begin());
}

void Engine::RunPausedFrame(double seconds) {
  // Nothing of the game moves: only input (a tap may resume) and, now and then, a drawing.
  time_.frameTime_ = 0;
  ++time_.frameCount_;
  for (auto& s : systems_) s->BeginFrame(*this);
  pausedSinceDraw_ += std::clamp(seconds, 0.0, 0.25);
  if (pausedSinceDraw_ >= kPausedDrawInterval - 1e-9) {
    pausedSinceDraw_ = 0;
    for (auto& s : systems_) s->Render(*this);
  }
  FreeRetired();
  if (reloadRequested_) Reload();
}

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // The first paused frame draws at once (the "TAP TO RESUME" screen).
  pausedSinceDraw_ = kPausedDrawInterval;
  for (auto& s : systems_) s->PauseChanged(*this, paused);
  auto listeners = pauseListeners_;  // a listener may add or remove listeners
  // A listener removed during this round is still called from the copy; one added now waits for
  // the next change.
  for (auto& [id, listener] : listeners) listener(paused);
}

int Engine::AddPauseListener(std::function<void(bool)> listener) {
  pauseListeners_.emplace_back(++nextPauseListener_, std::move(listener));
  return nextPauseListener_;
}

void Engine::RemovePauseListener(int id) {
  std::erase_if(pauseListeners_, [id](const auto& l) { return l.first == id; });
}

void Engine::StartRoutine(Component& owner, const char* name, double seconds,
                          std::function<void()> resume) {
  routines_.push_back({ObjectRef(&owner.object()), &owner, name, time_.gameTime_ + seconds,
                       std::move(resume)});
}

void Engine::RunDueRoutines() {
  // Routines started while these run wait for a later frame, even with a zero wait.
  std::vector<Routine> due;
  for (auto it = routines_.begin(); it != routines_.end();) {
    SceneObject* o = it->object.Get();
    if (!o || !o->ActiveInHierarchy()) {
      // Deactivation drops the routine for good: activating the object again does not bring it
      // back.
      it = routines_.erase(it);  // a routine ends with its object
    } else if (it->resumeAt <= time_.gameTime_ + 1e-9) {
      due.push_back(std::move(*it));
      it = routines_.erase(it);
    } else {
      ++it;
    }
  }
  for (Routine& r : due) {
    // A routine run earlier in this batch may have destroyed the object, leaving the owner pointer
    // dangling.
    if (!r.object.Get()) continue;
    Scene::Guard(*r.owner, r.name, r.resume);
  }
}

}  // namespace bd
