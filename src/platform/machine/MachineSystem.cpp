#include "platform/machine/MachineSystem.h"

#include <algorithm>

#include "platform/machine/Machine.h"
#include "platform/scene/Engine.h"

namespace bd {

MachineSystem* MachineSystem::Of(Engine& engine) { return engine.FindSystem<MachineSystem>(); }

void MachineSystem::Add(Machine& m) {
  if (std::find(machines_.begin(), machines_.end(), &m) != machines_.end()) return;
  machines_.insert(std::upper_bound(machines_.begin(), machines_.end(), &m,
                                    [](const Machine* a, const Machine* b) { return a->sequence() < b->sequence(); }),
                   &m);
}

void MachineSystem::Remove(Machine& m) { machines_.erase(std::remove(machines_.begin(), machines_.end(), &m), machines_.end()); }

void MachineSystem::AfterFrame(Engine& engine) {
  (void)engine;
  const std::vector<Machine*> snapshot = machines_;
  for (Machine* m : snapshot) {
    // One removed by an earlier machine's action is gone from the list (and may be freed at the
    // end of the frame, not before).
    if (std::find(machines_.begin(), machines_.end(), m) == machines_.end()) continue;
    if (m->started()) m->UpdateActions();
  }
}

}  // namespace bd
