/*
 * Turns a machine's definition into live variables and one set of action objects per state, then
 * moves between states as events arrive. Created() has to build both before a state can be
 * entered; Started() enters the first state and UpdateActions() does the frame's work. Events from
 * outside, from actions and from the machine itself share one queue, which Process() drains only
 * when no action hook is running.
 */
#include "platform/machine/Machine.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/machine/ActionClass.h"
#include "platform/machine/MachineSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace bd {

const ClassInfo& Machine::Info() {
  static const ClassInfo info = ClassBuilder<Machine>("Machine")
                                    .Field("machine", &Machine::machine)
                                    .Op("SendEvent", &Machine::SendEvent)
                                    .Build();
  return info;
}

const MachineDef& Machine::def() const {
  if (!def_) throw PlatformError::MissingReference("machine \"" + machine + "\"");
  return *def_;
}

void Machine::Created() {
  const MachineDefs* defs = MachineDefs::Of(scene().desc());
  if (defs) {
    auto it = defs->machines.find(machine);
    if (it != defs->machines.end()) def_ = &it->second;
  }
  // Raises the missing-reference error when the name matched no definition, before any variable or
  // action is built.
  const MachineDef& d = def();
  auto resolve = [this](const std::string& path) { return ObjectRef(scene().FindPath(path, true)); };
  vars_.clear();
  // Keeps the definition's order, because parameters refer to variables by their index in that
  // list.
  for (const VariableDef& v : d.variables) {
    if (const auto* path = std::get_if<ObjectPath>(&v.initial)) {
      vars_.emplace_back(ObjectRef(scene().FindPath(*path, true)));
    } else {
      vars_.push_back(v.initial);
    }
  }
  actions_.clear();
  actions_.resize(d.states.size());
  for (size_t s = 0; s < d.states.size(); ++s) {
    for (const ActionDef& ad : d.states[s].actions) {
      std::unique_ptr<MachineAction> a = ad.cls->create();
      a->machine_ = this;
      a->where_ = &ad.loc;
      // Reset() comes before the parameters, so one the scene leaves out keeps its default.
      // Setting parameters happens outside Call(), so an error there leaves Created() instead of
      // being logged.
      Call(*a, "Reset", [&] { a->Reset(); });
      for (const ParamDesc& p : ad.params) p.param->set(*a, p, resolve);
      actions_[s].push_back(std::move(a));
    }
  }
}

void Machine::Enabled() {
  if (MachineSystem* s = MachineSystem::Of(engine())) s->Add(*this);
  // Back from being disabled: the state it was in carries on from its entry.
  if (started() && current_ >= 0 && !inState_) {
    EnterState(current_);
    Process();
  }
}

void Machine::Disabled() {
  if (MachineSystem* s = MachineSystem::Of(engine())) s->Remove(*this);
  // current_ keeps its value, which is how Enabled() knows the state to enter again.
  if (inState_) ExitState();
}

void Machine::Started() {
  if (!def_ || def_->states.empty()) return;
  EnterState(def_->start);
  Process();
}

void Machine::Destroyed() { pending_.clear(); }

std::string_view Machine::stateName() const {
  if (!def_ || current_ < 0) return {};
  return def_->states[static_cast<size_t>(current_)].name;
}

void Machine::SendEvent(const std::string& event) {
  if (event.empty()) return;
  pending_.push_back(event);
  if (depth_ == 0) Process();
}

template <typename F>
void Machine::Call(MachineAction& a, const char* hook, F&& f) {
  // A counter, not a flag: with nested calls the queue stays closed until the outermost hook
  // returns.
  ++depth_;
  try {
    f();
  } catch (const std::exception& e) {
    LogActionError(a, std::string(hook) + ": " + e.what());
  }
  --depth_;
}

std::string MachineAction::where() const { return where_ ? where_->Format() : std::string(); }

// The flag lasts as long as the action, so a later, different message from it is dropped too.
void MachineAction::LogNameProblemOnce(std::string_view message) {
  if (toldNameProblem_) return;
  toldNameProblem_ = true;
  machine().LogActionError(*this, std::string(message) + " (" + where() + ")");
}

void Machine::LogActionError(const MachineAction& action, std::string_view message) const {
  std::string line = "error in ";
  line += machine;
  line += '/';
  line += stateName();
  line += '/';
  line += action.Class().name;
  line += ": ";
  line += message;
  Log::Write(line);
}

void Machine::Process() {
  if (depth_ > 0 || !def_) return;
  int transitions = 0;
  while (!pending_.empty()) {
    const std::string event = std::move(pending_.front());
    pending_.pop_front();
    // Events that come before the start or while the machine is not live are dropped, not saved.
    if (current_ < 0 || !IsLive()) continue;
    const auto& tr = def_->states[static_cast<size_t>(current_)].transitions;
    auto it = tr.find(event);
    if (it == tr.end()) continue;
    // Guards against endless loops, such as a state that finishes on entry and leads back to
    // itself. Transitions 1 to 100 go through; at the 101st the machine stays in its present
    // state, still entered, and the queue is emptied.
    if (++transitions > kMaxTransitionsPerEvent) {
      Log::Write("error in " + machine + ": more than " + std::to_string(kMaxTransitionsPerEvent) +
                 " transitions without a frame between them; the machine waits for the next event");
      pending_.clear();
      return;
    }
    ExitState();
    EnterState(it->second);
  }
}

void Machine::ExitState() {
  if (current_ < 0 || !inState_) return;
  // Cleared before the hooks run, so a nested ExitState() returns at once. Every action of the
  // state gets Exit(), even one whose Enter() was skipped by an early event.
  inState_ = false;
  for (auto& a : ActionsOf(current_)) Call(*a, "Exit", [&] { a->Exit(); });
}

void Machine::EnterState(int state) {
  current_ = state;
  // A state leading to itself leaves current_ unchanged, so only this count reveals the new entry.
  ++epoch_;
  inState_ = true;
  finishedSent_ = false;
  auto& actions = ActionsOf(state);
  for (auto& a : actions) a->finished_ = false;
  for (auto& a : actions) {
    Call(*a, "Enter", [&] { a->Enter(); });
    // An event sent on entry takes the machine on before the later actions start.
    if (!pending_.empty()) return;
  }
  CheckFinished();
}

// Only queues the event; the caller must run Process(). A state without actions counts as finished
// at once.
void Machine::CheckFinished() {
  if (finishedSent_ || current_ < 0) return;
  const auto& actions = ActionsOf(current_);
  if (std::all_of(actions.begin(), actions.end(), [](const auto& a) { return a->finished(); })) {
    finishedSent_ = true;
    pending_.push_back(kFinished);
  }
}

void Machine::UpdateActions() {
  if (current_ < 0 || !inState_ || !IsLive()) return;
  const int epoch = epoch_;
  for (auto& a : ActionsOf(current_)) {
    if (a->finished()) continue;
    Call(*a, "Update", [&] { a->Update(); });
    if (!pending_.empty()) Process();
    // Stops after a transition, and also when the hook got the state exited without a new one.
    if (epoch_ != epoch || !inState_) return;
  }
  CheckFinished();
  Process();
}

float Machine::GetFloat(std::string_view name) const {
  const int i = def().FindVariable(name);
  // A variable of another type counts as missing; nothing is converted.
  if (i < 0 || def_->variables[static_cast<size_t>(i)].type != VarType::Float) {
    throw PlatformError::MissingReference("float variable \"" + std::string(name) + "\" of machine " + machine);
  }
  return std::get<float>(vars_[static_cast<size_t>(i)]);
}

void Machine::SetFloat(std::string_view name, float value) {
  const int i = def().FindVariable(name);
  if (i < 0 || def_->variables[static_cast<size_t>(i)].type != VarType::Float) {
    throw PlatformError::MissingReference("float variable \"" + std::string(name) + "\" of machine " + machine);
  }
  vars_[static_cast<size_t>(i)] = value;
}

SceneObject* Machine::Resolve(const OwnerOrObject& target) const {
  switch (target.mode) {
    case OwnerOrObject::Mode::None: return nullptr;
    case OwnerOrObject::Mode::Owner: return &object();
    case OwnerOrObject::Mode::Object: return target.object.Get();
    case OwnerOrObject::Mode::Variable: {
      const Value& v = Variable(target.variable);
      const auto* ref = std::get_if<ObjectRef>(&v);
      // A variable that holds no object reference gives null, just as None does.
      return ref ? ref->Get() : nullptr;
    }
  }
  return nullptr;
}

}  // namespace bd
