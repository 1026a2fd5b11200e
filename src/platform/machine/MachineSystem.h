#pragma once

#include <vector>

#include "platform/scene/EngineSystem.h"

namespace bd {

class Engine;
class Machine;

/// Runs the state machines' per-frame actions, after every Frame() (frame step 4), machines in
/// execution order.
class MachineSystem : public EngineSystem {
 public:
  static MachineSystem* Of(Engine& engine);

  void AfterFrame(Engine& engine) override;

  void Add(Machine& m);
  void Remove(Machine& m);

 private:
  std::vector<Machine*> machines_;  // sorted by creation sequence
};

}  // namespace bd
