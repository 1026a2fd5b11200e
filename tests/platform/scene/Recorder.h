/*
 * Provides test behaviours that write their lifecycle hooks to one shared log and count their
 * frame and physics ticks. Tests register the class through Info, load a scene that uses it, then
 * compare HookLog with the expected order. The log outlives a single test, so it has to be cleared
 * before a test that reads it.
 */
#pragma once

// Behaviours that log every hook they receive, to check the engine's lifecycle and order.

#include <string>
#include <vector>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneObject.h"

namespace bd::test {

inline std::vector<std::string>& HookLog() {
  static std::vector<std::string> log;
  return log;
}

// The sign of Order picks the class name, so two negative orders, or two that are zero or above,
// would register the same name, which stops the program.
template <int Order>
class RecorderT : public Behaviour {
 public:
  static const ClassInfo& Info() {
    static const ClassInfo info = ClassBuilder<RecorderT>(Order < 0 ? "EarlyRecorder" : "Recorder", Order)
                                      .Field("target", &RecorderT::target)
                                      .Field("spawn", &RecorderT::spawn)
                                      .Field("count", &RecorderT::count)
                                      .Op("Bump", &RecorderT::Bump)
                                      .Op("Add", &RecorderT::Add)
                                      .Op("Fail", &RecorderT::Fail)
                                      .Build();
    return info;
  }
  const ClassInfo& Class() const override { return Info(); }

  void Created() override { Note("Created"); }
  void Enabled() override { Note("Enabled"); }
  void Disabled() override { Note("Disabled"); }
  // The note is written before the spawn, so this object's Started precedes the hooks of its copy.
  void Started() override {
    Note("Started");
    if (spawn.IsSet()) scene().Instantiate(spawn);
  }
  // Ticks are counted, not logged, which keeps the log down to lifecycle events.
  void PhysicsStep() override { ++steps; }
  void Frame() override { ++frames; }
  void Destroyed() override { Note("Destroyed"); }

  void Bump() { ++count; }
  void Add(int n) { count += n; }
  // With target unset this raises the platform error that the lifecycle test expects to see
  // logged.
  void Fail() { target->SetActive(false); }

  ObjectRef target;
  TemplateRef spawn;
  int count = 0;
  int steps = 0;
  int frames = 0;

 private:
  void Note(const char* hook) { HookLog().push_back(object().name() + "." + hook); }
};

using Recorder = RecorderT<0>;
using EarlyRecorder = RecorderT<-10>;

}  // namespace bd::test
