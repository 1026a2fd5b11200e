/*
 * Implements the basic machine actions, from calling operations and setting fields to waiting,
 * moving and listening for triggers, and the value conversion that several of them share. An
 * action resolves its objects and variables through its machine at the time of use, and calls
 * Finish when its work is over; those that only move objects or listen never call it. Each class
 * describes itself in a static ActionClass returned by Info, and RegisterBuiltinActions puts these
 * into the registry.
 */
#include "platform/machine/BuiltinActions.h"

#include <cmath>

#include "platform/machine/ActionBuilder.h"
#include "platform/machine/ActionRegistry.h"
#include "platform/machine/FlowActions.h"
#include "platform/machine/Machine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace bd {

// An int 3 asked for as Float becomes 3.0; a float 4.0 asked for as Int becomes 4, but 4.5 is
// refused. Otherwise the types must match exactly, so a bool is not taken as a number. On false,
// `out` is left untouched.
bool ConvertValue(const Value& in, ValueType type, Value& out) {
  switch (type) {
    case ValueType::Float:
      if (const int* i = std::get_if<int>(&in)) {
        out = float(*i);
        return true;
      }
      break;
    case ValueType::Int:
      if (const float* f = std::get_if<float>(&in); f && std::floor(*f) == *f) {
        out = int(*f);
        return true;
      }
      break;
    default: break;
  }
  // An unset value fits no type, not even None, so SetVariable and SetField report it instead of
  // storing it.
  if (std::holds_alternative<std::monostate>(in)) return false;
  // The table must list the types in the order of Value's alternatives, because the variant's
  // index picks the entry. An alternative past the end of the table is refused by the bounds test.
  const ValueType types[] = {ValueType::None, ValueType::Int, ValueType::Float, ValueType::Bool, ValueType::Text,
                             ValueType::Vec2, ValueType::Vec3, ValueType::Colour, ValueType::Colour8, ValueType::Object};
  if (in.index() < std::size(types) && types[in.index()] == type) {
    out = in;
    return true;
  }
  return false;
}

namespace {

ValueType ValueTypeOfVar(VarType t) {
  switch (t) {
    case VarType::Float: return ValueType::Float;
    case VarType::Int: return ValueType::Int;
    case VarType::Bool: return ValueType::Bool;
    case VarType::Vector: return ValueType::Vec3;
    case VarType::Object: return ValueType::Object;
  }
  return ValueType::None;
}

const Value& Read(const Machine& m, const AnyValue& v) { return v.isVariable ? m.Variable(v.variable) : v.literal; }

// Turns an unresolved object into an exception, so callers need no null test. Actions call it at
// each use and do not keep the result, so a reference held in a variable is followed when the
// variable changes.
SceneObject& Target(const MachineAction& a, const OwnerOrObject& o) {
  SceneObject* obj = a.machine().Resolve(o);
  if (!obj) throw PlatformError::MissingReference("gameObject");
  return *obj;
}

// Invoke -------------------------------------------------------------------------------------

class Invoke : public MachineAction {
  BD_ACTION(Invoke)
 public:
  void Enter() override {
    Call();
    // everyFrame is read on entry only, so a variable that changes later does not stop the repeat.
    if (!everyFrame.Get(machine())) Finish();
  }
  void Update() override { Call(); }

  OwnerOrObject gameObject;
  std::string operation;
  AnyValue argument;
  BoolVar everyFrame = false;

 private:
  void Call() {
    SceneObject& o = Target(*this, gameObject);
    if (!o.Send(operation, Read(machine(), argument))) {
      LogNameProblemOnce(o.Path() + " has no operation \"" + operation + "\" taking that argument");
    }
  }
};

const ActionClass& Invoke::Info() {
  // Has to be static, here and in each Info below, because the registry stores the address of this
  // object. The parameter names are the keys a scene file uses.
  static const ActionClass info = ActionBuilder<Invoke>("Invoke")
                                      .Param("gameObject", &Invoke::gameObject)
                                      .Param("operation", &Invoke::operation, ParamKind::Operation)
                                      .Param("argument", &Invoke::argument)
                                      .Param("everyFrame", &Invoke::everyFrame)
                                      .Build();
  return info;
}

// SetActive ----------------------------------------------------------------------------------

class SetActive : public MachineAction {
  BD_ACTION(SetActive)
 public:
  void Enter() override {
    Target(*this, gameObject).SetActive(active.Get(machine()));
    Finish();
  }

  OwnerOrObject gameObject;
  BoolVar active = true;
};

const ActionClass& SetActive::Info() {
  static const ActionClass info = ActionBuilder<SetActive>("SetActive")
                                      .Param("gameObject", &SetActive::gameObject)
                                      .Param("active", &SetActive::active)
                                      .Build();
  return info;
}

// ReloadScene --------------------------------------------------------------------------------

/// Rebuilds the scene from its file at the end of this frame, as between levels.
class ReloadScene : public MachineAction {
  BD_ACTION(ReloadScene)
 public:
  void Enter() override {
    // Rebuilding at once would take away the machine whose action is still running, and Finish
    // below still needs it.
    machine().engine().RequestReload();
    Finish();
  }
};

const ActionClass& ReloadScene::Info() {
  static const ActionClass info = ActionBuilder<ReloadScene>("ReloadScene").Build();
  return info;
}

// Wait ---------------------------------------------------------------------------------------

class Wait : public MachineAction {
  BD_ACTION(Wait)
 public:
  void Enter() override {
    // Without the reset, a second entry would carry on from the old count and end early.
    elapsed_ = 0;
    if (time.Get(machine()) <= 0) Done();
  }
  void Update() override {
    elapsed_ += machine().time().frameTime();
    // The time is read anew each frame, so a change to its variable moves the end of a running
    // wait. The margin absorbs rounding in the sum: with time 1, an elapsed 0.9999995 is enough,
    // where an exact test would wait one more frame.
    if (elapsed_ >= time.Get(machine()) - 1e-6) Done();
  }

  FloatVar time = 1.0f;
  MachineEvent finishEvent;

 private:
  // Finish comes first, so the action already counts as finished when the event is sent.
  void Done() {
    Finish();
    machine().SendEvent(finishEvent.name);
  }
  double elapsed_ = 0;
};

const ActionClass& Wait::Info() {
  static const ActionClass info =
      ActionBuilder<Wait>("Wait").Param("time", &Wait::time).Param("finishEvent", &Wait::finishEvent).Build();
  return info;
}

// MoveAlongAxis ------------------------------------------------------------------------------

class MoveAlongAxis : public MachineAction {
  BD_ACTION(MoveAlongAxis)
 public:
  // Keeps moving the object on each Update, as it never calls Finish. The axis is not normalised,
  // so its length scales the speed: axis (0, 0, 2) at speed 3 over a frame of 0.02 s gives a step
  // of 0.12 along z.
  void Update() override {
    SceneObject& o = Target(*this, gameObject);
    const Vec3 step = axis.Get(machine()) * (speed.Get(machine()) * machine().time().frameTime());
    // Any text other than "self" counts as world.
    o.Translate(step, space == "self");
  }

  OwnerOrObject gameObject;
  VectorVar axis = Vec3{0, 0, 1};
  FloatVar speed = 1.0f;
  std::string space = "world";  ///< world or self
};

const ActionClass& MoveAlongAxis::Info() {
  static const ActionClass info = ActionBuilder<MoveAlongAxis>("MoveAlongAxis")
                                      .Param("gameObject", &MoveAlongAxis::gameObject)
                                      .Param("axis", &MoveAlongAxis::axis)
                                      .Param("speed", &MoveAlongAxis::speed)
                                      .Param("space", &MoveAlongAxis::space, ParamKind::Word, {"world", "self"})
                                      .Build();
  return info;
}

// FollowObject -------------------------------------------------------------------------------

class FollowObject : public MachineAction {
  BD_ACTION(FollowObject)
 public:
  void Enter() override { Follow(); }
  void Update() override { Follow(); }

  OwnerOrObject gameObject;
  OwnerOrObject target = OwnerOrObject::None();
  VectorVar offset = Vec3{};

 private:
  void Follow() {
    SceneObject* t = machine().Resolve(target);
    // `target` is resolved here and not through Target, so that the exception names it instead of
    // gameObject.
    if (!t) throw PlatformError::MissingReference("target");
    // The offset is added as it stands, not turned with the target: a target at (1, 0, 2) with
    // offset (0, 3, 0) puts the object at (1, 3, 2).
    Target(*this, gameObject).SetPosition(t->position() + offset.Get(machine()));
  }
};

const ActionClass& FollowObject::Info() {
  static const ActionClass info = ActionBuilder<FollowObject>("FollowObject")
                                      .Param("gameObject", &FollowObject::gameObject)
                                      .Param("target", &FollowObject::target)
                                      .Param("offset", &FollowObject::offset)
                                      .Build();
  return info;
}

// SetVariable, AddVariable -----------------------------------------------------------------

class SetVariable : public MachineAction {
  BD_ACTION(SetVariable)
 public:
  void Enter() override {
    Apply();
    if (!everyFrame.Get(machine())) Finish();
  }
  void Update() override { Apply(); }

  VariableSlot variable;
  AnyValue value;
  BoolVar everyFrame = false;

 private:
  // Converts to the variable's own type before storing, so a variable keeps its type: a literal 2
  // fits a float variable as 2.0, while 2.5 for an int variable is logged and leaves it as it was.
  void Apply() {
    Machine& m = machine();
    Value v;
    if (!ConvertValue(Read(m, value), ValueTypeOfVar(m.VariableType(variable.index)), v)) {
      m.LogActionError(*this, "the value does not fit the variable's type");
      return;
    }
    m.SetVariable(variable.index, v);
  }
};

const ActionClass& SetVariable::Info() {
  static const ActionClass info = ActionBuilder<SetVariable>("SetVariable")
                                      .Param("variable", &SetVariable::variable)
                                      .Param("value", &SetVariable::value)
                                      .Param("everyFrame", &SetVariable::everyFrame)
                                      .Build();
  return info;
}

// Adds an amount to a variable, once on entry or on each Update. With everyFrame set, Enter adds
// nothing and the first amount comes with the first Update. perSecond matters only then, since the
// single addition on entry uses a scale of 1.
class AddVariable : public MachineAction {
  BD_ACTION(AddVariable)
 public:
  void Enter() override {
    if (!everyFrame.Get(machine())) {
      Apply(1);
      Finish();
    }
  }
  // With perSecond, an amount of 5 over a frame of 0.02 s adds 0.1 to a float variable; without
  // it, each frame adds the full 5.
  void Update() override { Apply(perSecond.Get(machine()) ? machine().time().frameTime() : 1); }

  VariableSlot variable;
  AnyValue add;
  BoolVar everyFrame = false;
  BoolVar perSecond = false;

 private:
  void Apply(float scale) {
    Machine& m = machine();
    const Value& cur = m.Variable(variable.index);
    Value amount;
    // The variable's current type picks the branch, and the amount must convert to that type:
    // adding 1.5 to an int variable fails the conversion and ends in the log, as does a variable
    // that holds no number.
    if (const float* f = std::get_if<float>(&cur); f && ConvertValue(Read(m, add), ValueType::Float, amount)) {
      m.SetVariable(variable.index, *f + std::get<float>(amount) * scale);
    } else if (const int* i = std::get_if<int>(&cur); i && ConvertValue(Read(m, add), ValueType::Int, amount)) {
      m.SetVariable(variable.index, *i + int(std::lround(float(std::get<int>(amount)) * scale)));
    } else {
      m.LogActionError(*this, "adds only numbers to float or int variables");
    }
  }
};

const ActionClass& AddVariable::Info() {
  static const ActionClass info = ActionBuilder<AddVariable>("AddVariable")
                                      .Param("variable", &AddVariable::variable)
                                      .Param("add", &AddVariable::add)
                                      .Param("everyFrame", &AddVariable::everyFrame)
                                      .Param("perSecond", &AddVariable::perSecond)
                                      .Build();
  return info;
}

// SetField -----------------------------------------------------------------------------------

class SetField : public MachineAction {
  BD_ACTION(SetField)
 public:
  // Works once: finds the component by class name, then the field in its class description,
  // converts the value to the field's type and hands it to the field's setter. A missing component
  // or field, or a value that does not fit, is logged and the action still finishes.
  void Enter() override {
    SceneObject& o = Target(*this, gameObject);
    Component* c = o.FindComponent(component);
    if (!c) {
      LogNameProblemOnce(o.Path() + " has no " + component);
      Finish();
      return;
    }
    const FieldInfo* f = c->Class().FindField(field);
    Value v;
    // A field may be described without a setter; it is then reported like an unknown one.
    if (!f || !f->set) {
      LogNameProblemOnce(component + " has no field \"" + field + "\" to set");
    } else if (!ConvertValue(Read(machine(), value), f->type, v)) {
      machine().LogActionError(*this, "the value does not fit " + component + "." + field);
    } else {
      f->set(*c, v);
    }
    Finish();
  }

  OwnerOrObject gameObject;
  std::string component;
  std::string field;
  AnyValue value;
};

const ActionClass& SetField::Info() {
  static const ActionClass info = ActionBuilder<SetField>("SetField")
                                      .Param("gameObject", &SetField::gameObject)
                                      .Param("component", &SetField::component, ParamKind::Component)
                                      .Param("field", &SetField::field, ParamKind::Field)
                                      .Param("value", &SetField::value)
                                      .Build();
  return info;
}

// SetFieldWithTag ----------------------------------------------------------------------------

/// SetField on every active object of a tag that has the component (the cubes of a released
/// stack turned into solid bodies at once, say); the others of the tag are left as they are.
class SetFieldWithTag : public MachineAction {
  BD_ACTION(SetFieldWithTag)
 public:
  void Enter() override {
    for (SceneObject* o : machine().scene().FindAllWithTag(tag)) {
      Component* c = o->FindComponent(component);
      if (!c) continue;
      const FieldInfo* f = c->Class().FindField(field);
      Value v;
      if (!f || !f->set) {
        LogNameProblemOnce(component + " has no field \"" + field + "\" to set");
        // Leaving the loop keeps a wrong field name to one report instead of one for each object.
        // Objects set before this point keep their new value.
        break;
      }
      if (!ConvertValue(Read(machine(), value), f->type, v)) {
        machine().LogActionError(*this, "the value does not fit " + component + "." + field);
        break;
      }
      f->set(*c, v);
    }
    Finish();
  }

  std::string tag;
  std::string component;
  std::string field;
  AnyValue value;
};

const ActionClass& SetFieldWithTag::Info() {
  static const ActionClass info = ActionBuilder<SetFieldWithTag>("SetFieldWithTag")
                                      .Param("tag", &SetFieldWithTag::tag)
                                      .Param("component", &SetFieldWithTag::component, ParamKind::Component)
                                      .Param("field", &SetFieldWithTag::field, ParamKind::Field)
                                      .Param("value", &SetFieldWithTag::value)
                                      .Build();
  return info;
}

// TriggerEvent -------------------------------------------------------------------------------

class TriggerEvent : public MachineAction {
  BD_ACTION(TriggerEvent)
 public:
  // The listener captures `this`, so it must be removed before the action goes, even when Exit was
  // not called.
  ~TriggerEvent() override { Stop(); }

  void Enter() override {
    // Removes a listener left from an earlier entry, so the action has at most one at a time.
    Stop();
    physics_ = PhysicsSystem::Of(machine().engine());
    // Without a physics system the action stays idle: it neither listens nor finishes.
    if (!physics_) return;
    listener_ = physics_->AddTriggerListener(Target(*this, gameObject), [this](Collider&, Collider& other) {
      if (!collideTag.empty() && !other.object().CompareTag(collideTag)) return;
      // Stored before the event is sent, so whatever the event leads to can already read the
      // object.
      storeCollider.Set(machine(), ObjectRef(&other.object()));
      machine().SendEvent(sendEvent.name);
    });
  }
  void Exit() override { Stop(); }

  OwnerOrObject gameObject;
  std::string collideTag;  ///< empty: any collider
  MachineEvent sendEvent;
  ObjectVar storeCollider;  ///< receives the entering collider's object

 private:
  // May be called repeatedly: clearing both members makes a second call do nothing. A listener_ of
  // 0 means that none is registered.
  void Stop() {
    if (physics_ && listener_) physics_->RemoveTriggerListener(listener_);
    listener_ = 0;
    physics_ = nullptr;
  }
  PhysicsSystem* physics_ = nullptr;
  int listener_ = 0;
};

const ActionClass& TriggerEvent::Info() {
  static const ActionClass info = ActionBuilder<TriggerEvent>("TriggerEvent")
                                      .Param("gameObject", &TriggerEvent::gameObject)
                                      .Param("collideTag", &TriggerEvent::collideTag)
                                      .Param("sendEvent", &TriggerEvent::sendEvent)
                                      .Param("storeCollider", &TriggerEvent::storeCollider)
                                      .Build();
  return info;
}

}  // namespace

// Names must be unique across this list and the flow actions, since Add checks for duplicates. The
// order does not matter, because the registry sorts by name.
void RegisterBuiltinActions(ActionRegistry& r) {
  r.Add(Invoke::Info());
  r.Add(SetActive::Info());
  r.Add(Wait::Info());
  r.Add(MoveAlongAxis::Info());
  r.Add(FollowObject::Info());
  r.Add(SetVariable::Info());
  r.Add(AddVariable::Info());
  r.Add(SetField::Info());
  r.Add(SetFieldWithTag::Info());
  r.Add(TriggerEvent::Info());
  r.Add(ReloadScene::Info());
  // The flow actions are included here, so calling RegisterFlowActions on the same registry as
  // well would trip the duplicate check.
  RegisterFlowActions(r);
}

}  // namespace bd
