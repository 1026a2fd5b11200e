#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/machine/MachineAction.h"
#include "platform/machine/MachineDef.h"
#include "platform/physics/Physics.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

/// A state machine of the scene's flow on its object: named variables, states holding actions,
/// and transitions on events. `machine` names its definition in the scene file's `machines:`
/// section. The start state is entered at start; events sent while an action runs are handled
/// right after that action returns, and a transition stops the rest of the old state's actions.
class Machine : public Component {
  BD_COMPONENT(Machine)

 public:
  /// Sent by the machine itself when every action of the current state has finished.
  static constexpr const char* kFinished = "FINISHED";

  void Created() override;
  void Enabled() override;
  void Disabled() override;
  void Started() override;
  void Destroyed() override;

  /// Sends an event to this machine (also the operation "SendEvent" for buttons and the driver).
  void SendEvent(const std::string& event);
  /// The frame's work: Update() of each running action of the current state.
  void UpdateActions();

  const MachineDef& def() const;
  /// The current state's name, or "" before the start.
  std::string_view stateName() const;

  // Variables ----------------------------------------------------------------------------------
  /// The variable's value; raises the missing-reference error when the machine has no variable
  /// of that name and type.
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  const Value& Variable(int index) const { return At(vars_, index, "machine variable"); }
  void SetVariable(int index, const Value& value) { At(vars_, index, "machine variable") = value; }
  VarType VariableType(int index) const { return At(def().variables, index, "machine variable").type; }
  /// -1 when there is none.
  int FindVariable(std::string_view name) const { return def().FindVariable(name); }

  // Services for actions -------------------------------------------------------------------
  SceneObject* Resolve(const OwnerOrObject& target) const;
  /// The last ray cast an action made for this machine (hit or miss).
  void SetLastRaycast(bool hit, const RaycastHit& result) {
    lastRaycastHit_ = hit;
    lastRaycast_ = result;
  }
  bool lastRaycastHit() const { return lastRaycastHit_; }
  const RaycastHit& lastRaycast() const { return lastRaycast_; }
  /// "error in Run/Ready/TouchObjectEvent2: No MainCamera defined!"
  void LogActionError(const MachineAction& action, std::string_view message) const;

  std::string machine;  ///< the definition's name

 private:
  static constexpr int kMaxTransitionsPerEvent = 100;

  std::vector<std::unique_ptr<MachineAction>>& ActionsOf(int state) { return actions_[static_cast<size_t>(state)]; }
  template <typename F>
  void Call(MachineAction& a, const char* hook, F&& f);
  void Process();
  void EnterState(int state);
  void ExitState();
  void CheckFinished();

  const MachineDef* def_ = nullptr;
  std::vector<Value> vars_;
  std::vector<std::vector<std::unique_ptr<MachineAction>>> actions_;  // per state
  int current_ = -1;
  int epoch_ = 0;  // counts state entries, so a loop over actions notices a transition
  bool finishedSent_ = false;
  bool inState_ = false;  // the current state's actions have been entered (not exited)
  int depth_ = 0;         // > 0 while an action's hook runs
  std::deque<std::string> pending_;
  bool lastRaycastHit_ = false;
  RaycastHit lastRaycast_;
};

template <typename T>
T MachineVar<T>::Get(const Machine& m) const {
  switch (mode) {
    case Mode::None: return T{};
    case Mode::Literal: return literal;
    case Mode::Variable: break;
  }
  return std::get<T>(m.Variable(variable));
}

template <typename T>
void MachineVar<T>::Set(Machine& m, const T& value) const {
  if (mode == Mode::Variable) m.SetVariable(variable, Value(value));
}

}  // namespace bd
