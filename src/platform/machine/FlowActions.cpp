/*
 * Implements actions that count, compute, compare, spawn, destroy and pass values between
 * variables, labels, fields and other machines. Those that may repeat derive from RepeatingAction,
 * which decides from everyFrame whether Apply runs on entry alone or on each Update too; the
 * others do their work in Enter, apart from WaitForRest, which polls in Update. Inputs are read
 * through the machine when they are used, and results go into variables, where other actions can
 * pick them up. RegisterFlowActions adds the classes to the registry.
 */
#include "platform/machine/FlowActions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/core/Time.h"
#include "platform/machine/ActionBuilder.h"
#include "platform/machine/ActionRegistry.h"
#include "platform/machine/Machine.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/text/Label.h"

namespace bd {

namespace {

// `what` names the missing reference in the exception, so a failure on a second object, such as
// SetLabel's fromLabel, can be told from one on gameObject.
SceneObject& Target(const MachineAction& a, const OwnerOrObject& o, const char* what = "gameObject") {
  SceneObject* obj = a.machine().Resolve(o);
  if (!obj) throw PlatformError::MissingReference(what);
  return *obj;
}

/// Actions that may run once on entry or every frame. A run-once action counts as finished even
/// when its work fails, so a mistake is reported once, not every frame.
class RepeatingAction : public MachineAction {
 public:
  void Enter() override {
    // Finish must come before Apply, because Apply can throw when an object is missing; a Finish
    // placed after it would then be skipped. everyFrame is read here only, so a later change of
    // its variable has no effect until the next entry.
    if (!everyFrame.Get(machine())) Finish();
    Apply();
  }
  void Update() override { Apply(); }

  BoolVar everyFrame = false;

 protected:
  virtual void Apply() = 0;
};

// CountTag -----------------------------------------------------------------------------------

/// The number of active objects of a tag (through the scene's tag index, not a walk).
class CountTag : public RepeatingAction {
  BD_ACTION(CountTag)
 public:
  std::string tag;
  FloatVar store;

 protected:
  // The count is converted because `store` is a float variable: three objects give 3.0.
  void Apply() override { store.Set(machine(), float(machine().scene().CountWithTag(tag))); }
};

const ActionClass& CountTag::Info() {
  // everyFrame is declared in RepeatingAction, so &CountTag::everyFrame is a pointer to a member
  // of the base, not of CountTag. Naming BoolVar as the template argument leaves the pointer free
  // to convert to the derived class instead of taking part in deduction. The other repeating
  // actions do the same.
  static const ActionClass info = ActionBuilder<CountTag>("CountTag")
                                      .Param("tag", &CountTag::tag)
                                      .Param("store", &CountTag::store)
                                      .Param<BoolVar>("everyFrame", &CountTag::everyFrame)
                                      .Build();
  return info;
}

// FloatOperation -----------------------------------------------------------------------------

/// store = a op b. Operations: add, subtract, multiply, divide (by 0 leaves store unchanged and
/// logs), min, max, floor (of a), round (of a, halves away from 0), clamp (a into 0..b).
class FloatOperation : public RepeatingAction {
  BD_ACTION(FloatOperation)
 public:
  FloatVar a = 0.0f;
  FloatVar b = 0.0f;
  std::string operation = "add";
  FloatVar store;

  /// The result, or false for an unknown operation or a division by zero.
  static bool Compute(const std::string& op, float x, float y, float& out) {
    // The words here must agree with the list in Info, which is what a scene file is checked
    // against. floor and round ignore y. clamp raises its upper bound to at least 0, because
    // std::clamp needs its low bound not above its high one: 7 with y = 5 gives 5, and any x with
    // y = -2 gives 0.
    if (op == "add") out = x + y;
    else if (op == "subtract") out = x - y;
    else if (op == "multiply") out = x * y;
    else if (op == "divide") {
      // Returns before `out` is written; Apply then logs and skips the store.
      if (y == 0) return false;
      out = x / y;
    } else if (op == "min") out = std::min(x, y);
    else if (op == "max") out = std::max(x, y);
    else if (op == "floor") out = std::floor(x);
    else if (op == "round") out = std::round(x);
    else if (op == "clamp") out = std::clamp(x, 0.0f, std::max(0.0f, y));
    else return false;
    return true;
  }

 protected:
  void Apply() override {
    float out = 0;
    if (!Compute(operation, a.Get(machine()), b.Get(machine()), out)) {
      machine().LogActionError(*this, "cannot " + operation + " these values");
      return;
    }
    store.Set(machine(), out);
  }
};

const ActionClass& FloatOperation::Info() {
  static const ActionClass info = ActionBuilder<FloatOperation>("FloatOperation")
                                      .Param("a", &FloatOperation::a)
                                      .Param("operation", &FloatOperation::operation, ParamKind::Word,
                                             {"add", "subtract", "multiply", "divide", "min", "max", "floor", "round",
                                              "clamp"})
                                      .Param("b", &FloatOperation::b)
                                      .Param("store", &FloatOperation::store)
                                      .Param<BoolVar>("everyFrame", &FloatOperation::everyFrame)
                                      .Build();
  return info;
}

// FloatCompare -------------------------------------------------------------------------------

class FloatCompare : public RepeatingAction {
  BD_ACTION(FloatCompare)
 public:
  FloatVar a = 0.0f;
  FloatVar b = 0.0f;
  FloatVar tolerance = 0.0f;
  MachineEvent less, equal, greater;

 protected:
  void Apply() override {
    const float x = a.Get(machine()), y = b.Get(machine());
    const float tol = tolerance.Get(machine());
    // Equality is tested first, so within the tolerance neither less nor greater is sent: 1.05
    // against 1.0 is equal with tolerance 0.1 and greater with tolerance 0. Each call sends one of
    // the three, so with everyFrame the event is sent again on each Update, not just when the
    // outcome changes.
    if (std::fabs(x - y) <= tol) machine().SendEvent(equal.name);
    else if (x < y) machine().SendEvent(less.name);
    else machine().SendEvent(greater.name);
  }
};

const ActionClass& FloatCompare::Info() {
  static const ActionClass info = ActionBuilder<FloatCompare>("FloatCompare")
                                      .Param("a", &FloatCompare::a)
                                      .Param("b", &FloatCompare::b)
                                      .Param("tolerance", &FloatCompare::tolerance)
                                      .Param("less", &FloatCompare::less)
                                      .Param("equal", &FloatCompare::equal)
                                      .Param("greater", &FloatCompare::greater)
                                      .Param<BoolVar>("everyFrame", &FloatCompare::everyFrame)
                                      .Build();
  return info;
}

// FarthestWithTag ------------------------------------------------------------------------------

/// The largest world z among the active objects of a tag (and that object); when there are
/// none, store is left as it is and the object is cleared.
class FarthestWithTag : public RepeatingAction {
  BD_ACTION(FarthestWithTag)
 public:
  std::string tag;
  FloatVar store;
  ObjectVar storeObject;

 protected:
  void Apply() override {
    SceneObject* best = nullptr;
    // Starting from minus infinity lets any finite z win, negative ones included: objects at -8
    // and -3 give -3.
    float z = -std::numeric_limits<float>::infinity();
    for (SceneObject* o : machine().scene().FindAllWithTag(tag)) {
      const float oz = o->position().z;
      // The strict test keeps the first object found when several share the largest z.
      if (oz > z) {
        z = oz;
        best = o;
      }
    }
    // Set even when nothing was found, so an object from an earlier call does not linger. A
    // cleared object is also the sign that `store` still holds an older value.
    storeObject.Set(machine(), ObjectRef(best));
    if (best) store.Set(machine(), z);
  }
};

const ActionClass& FarthestWithTag::Info() {
  static const ActionClass info = ActionBuilder<FarthestWithTag>("FarthestWithTag")
                                      .Param("tag", &FarthestWithTag::tag)
                                      .Param("store", &FarthestWithTag::store)
                                      .Param("storeObject", &FarthestWithTag::storeObject)
                                      .Param<BoolVar>("everyFrame", &FarthestWithTag::everyFrame)
                                      .Build();
  return info;
}

// WaitForRest --------------------------------------------------------------------------------

/// Waits until every dynamic body of the tag moves slower than `speed` (after at least
/// `minTime`), or until `time` has passed; then finishes and sends `finishEvent`. An object of the
/// tag that has fallen below `destroyBelow` is destroyed, so nothing falls for ever.
class WaitForRest : public MachineAction {
  BD_ACTION(WaitForRest)
 public:
  // Restarts the clock, so a second entry gets its full minTime and time.
  void Enter() override { elapsed_ = 0; }
  // Looks the tag's objects up afresh each frame, so the set may change during the wait. One body
  // above the limit is enough to clear `resting`; objects without a RigidBody and kinematic bodies
  // do not hold the wait up, and with no objects at all it ends after minTime. With the default
  // values, a stack at rest ends the wait after about 0.5 s, and one that keeps moving after about
  // 4 s.
  void Update() override {
    elapsed_ += machine().time().frameTime();
    bool resting = true;
    Scene& scene = machine().scene();
    const float floorY = destroyBelow.Get(machine());
    const float limit = speed.Get(machine());
    for (SceneObject* o : scene.FindAllWithTag(tag)) {
      if (o->position().y < floorY) {
        scene.Destroy(*o);
        // Skips the speed test, so an object just given up for destruction cannot prolong the
        // wait.
        continue;
      }
      const RigidBody* body = o->TryGet<RigidBody>();
      // A speed equal to the limit still counts as resting.
      if (body && !body->isKinematic && body->velocity().Length() > limit) resting = false;
    }
    // The time limit holds whether or not the bodies rest, and also when minTime is the longer of
    // the two. The margin of 1e-6 absorbs rounding in the summed frame times, which could
    // otherwise cost one more frame.
    if ((resting && elapsed_ >= minTime.Get(machine())) || elapsed_ >= time.Get(machine()) - 1e-6) {
      Finish();
      machine().SendEvent(finishEvent.name);
    }
  }

  std::string tag;
  FloatVar speed = 0.2f;
  FloatVar minTime = 0.5f;
  FloatVar time = 4.0f;
  FloatVar destroyBelow = -5.0f;
  MachineEvent finishEvent;

 private:
  double elapsed_ = 0;
};

const ActionClass& WaitForRest::Info() {
  static const ActionClass info = ActionBuilder<WaitForRest>("WaitForRest")
                                      .Param("tag", &WaitForRest::tag)
                                      .Param("speed", &WaitForRest::speed)
                                      .Param("minTime", &WaitForRest::minTime)
                                      .Param("time", &WaitForRest::time)
                                      .Param("destroyBelow", &WaitForRest::destroyBelow)
                                      .Param("finishEvent", &WaitForRest::finishEvent)
                                      .Build();
  return info;
}

// Spawn --------------------------------------------------------------------------------------

/// Instantiates a template. Under `parent` it keeps the template's local pose (a canvas effect);
/// otherwise it goes to `at`'s world position plus `offset` (or to `offset` alone).
class Spawn : public MachineAction {
  BD_ACTION(Spawn)
 public:
  void Enter() override {
    Scene& scene = machine().scene();
    const TemplateRef t = scene.FindTemplate(templateName.name);
    // Thrown before anything is made, so a missing template leaves both the scene and `store` as
    // they were.
    if (!t.IsSet()) throw PlatformError::MissingReference("template " + templateName.name);
    SceneObject* under = machine().Resolve(parent);
    SceneObject* where = machine().Resolve(at);
    SceneObject& o = scene.Instantiate(t, under);
    // With a parent, `at` and `offset` have no effect. Without one, an `at` position of (2, 0, 5)
    // and an offset of (0, 1, 0) give (2, 1, 5). An `at` that does not resolve counts as the
    // origin instead of throwing.
    if (!under) o.SetPosition((where ? where->position() : Vec3{}) + offset.Get(machine()));
    store.Set(machine(), ObjectRef(&o));
    Finish();
  }

  // Scene files call this parameter "template"; the member needs another name because that word is
  // a C++ keyword.
  TemplateName templateName;
  OwnerOrObject at = OwnerOrObject::None();
  OwnerOrObject parent = OwnerOrObject::None();
  VectorVar offset = Vec3{};
  ObjectVar store;
};

const ActionClass& Spawn::Info() {
  static const ActionClass info = ActionBuilder<Spawn>("Spawn")
                                      .Param("template", &Spawn::templateName)
                                      .Param("at", &Spawn::at)
                                      .Param("parent", &Spawn::parent)
                                      .Param("offset", &Spawn::offset)
                                      .Param("store", &Spawn::store)
                                      .Build();
  return info;
}

// Destroy ------------------------------------------------------------------------------------

class Destroy : public MachineAction {
  BD_ACTION(Destroy)
 public:
  void Enter() override {
    // An object that does not resolve is passed over without an exception, unlike in the actions
    // that use Target, so the action finishes either way.
    if (SceneObject* o = machine().Resolve(gameObject)) machine().scene().Destroy(*o, delay.Get(machine()));
    Finish();
  }

  OwnerOrObject gameObject = OwnerOrObject::None();
  FloatVar delay = 0.0f;
};

const ActionClass& Destroy::Info() {
  static const ActionClass info = ActionBuilder<Destroy>("Destroy")
                                      .Param("gameObject", &Destroy::gameObject)
                                      .Param("delay", &Destroy::delay)
                                      .Build();
  return info;
}

// SetLabel -----------------------------------------------------------------------------------

/// The label's text: `text` with "{}" replaced by `value` (a whole number when whole) or, when
/// `fromLabel` is set, by that label's text.
class SetLabel : public RepeatingAction {
  BD_ACTION(SetLabel)
 public:
  OwnerOrObject gameObject;
  std::string text = "{}";
  FloatVar value = 0.0f;
  OwnerOrObject fromLabel = OwnerOrObject::None();

  // Writes whole values without a decimal point: 12.0 gives "12". The bound keeps the cast well
  // within long long and leaves larger values and infinities to %g, as the floor test does with
  // NaN. %g keeps six significant digits, so 2.5 gives "2.5" and 1234567.5 gives "1.23457e+06".
  static std::string Number(float v) {
    if (std::floor(v) == v && std::fabs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
  }

 protected:
  void Apply() override {
    Label& label = Target(*this, gameObject).Get<Label>();
    std::string piece;
    // The mode decides, not the resolved object: a fromLabel that is given but does not resolve
    // throws instead of falling back to `value`.
    if (fromLabel.mode != OwnerOrObject::Mode::None) {
      piece = Target(*this, fromLabel, "fromLabel").Get<Label>().text;
    } else {
      piece = Number(value.Get(machine()));
    }
    std::string out = text;
    // Only the first "{}" is replaced, and a text without one is written as it stands. "Score: {}"
    // with value 12 gives "Score: 12".
    if (const size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, piece);
    label.text = out;
  }
};

const ActionClass& SetLabel::Info() {
  static const ActionClass info = ActionBuilder<SetLabel>("SetLabel")
                                      .Param("gameObject", &SetLabel::gameObject)
                                      .Param("text", &SetLabel::text)
                                      .Param("value", &SetLabel::value)
                                      .Param("fromLabel", &SetLabel::fromLabel)
                                      .Param<BoolVar>("everyFrame", &SetLabel::everyFrame)
                                      .Build();
  return info;
}

// SetVariableOn ------------------------------------------------------------------------------

/// Sets (or, with `add`, adds to) a float variable of the machine on another object, so that one
/// machine can keep a tally others feed.
class SetVariableOn : public MachineAction {
  BD_ACTION(SetVariableOn)
 public:
  void Enter() override {
    // Two machines take part: `value` and `add` are read through the machine that runs this
    // action, while `variable` is looked up by name on the target's machine.
    Machine& other = Target(*this, gameObject).Get<Machine>();
    const float v = value.Get(machine());
    // With a tally of 10 and a value of 5, the result is 15 when `add` is true and 5 when it is
    // false.
    other.SetFloat(variable, add.Get(machine()) ? other.GetFloat(variable) + v : v);
    Finish();
  }

  OwnerOrObject gameObject = OwnerOrObject::None();
  std::string variable;
  FloatVar value = 0.0f;
  BoolVar add = false;
};

const ActionClass& SetVariableOn::Info() {
  static const ActionClass info = ActionBuilder<SetVariableOn>("SetVariableOn")
                                      .Param("gameObject", &SetVariableOn::gameObject)
                                      .Param("variable", &SetVariableOn::variable, ParamKind::MachineFloat)
                                      .Param("value", &SetVariableOn::value)
                                      .Param("add", &SetVariableOn::add)
                                      .Build();
  return info;
}

// SetLocalPosition ---------------------------------------------------------------------------

/// Sets the axes given (x, y, z; each a float or {var:}) of an object's local position.
class SetLocalPosition : public RepeatingAction {
  BD_ACTION(SetLocalPosition)
 public:
  OwnerOrObject gameObject;
  FloatVar x, y, z;
  FloatVar scale = 1.0f;  ///< multiplies each value given
  FloatVar add = 0.0f;    ///< then added to each value given

 protected:
  void Apply() override {
    SceneObject& o = Target(*this, gameObject);
    // Starts from the current position, so the axes not given keep their values.
    Vec3 p = o.localPosition();
    // Each axis is worked out from the value given, not from the current position, so repeating
    // this every frame does not add up by itself. With scale 2 and add 1, an x of 3 gives 7. Both
    // leave an axis that is not given alone.
    const float k = scale.Get(machine()), d = add.Get(machine());
    if (!x.IsNone()) p.x = x.Get(machine()) * k + d;
    if (!y.IsNone()) p.y = y.Get(machine()) * k + d;
    if (!z.IsNone()) p.z = z.Get(machine()) * k + d;
    o.SetLocalPosition(p);
  }
};

const ActionClass& SetLocalPosition::Info() {
  static const ActionClass info = ActionBuilder<SetLocalPosition>("SetLocalPosition")
                                      .Param("gameObject", &SetLocalPosition::gameObject)
                                      .Param("x", &SetLocalPosition::x)
                                      .Param("y", &SetLocalPosition::y)
                                      .Param("z", &SetLocalPosition::z)
                                      .Param("scale", &SetLocalPosition::scale)
                                      .Param("add", &SetLocalPosition::add)
                                      .Param<BoolVar>("everyFrame", &SetLocalPosition::everyFrame)
                                      .Build();
  return info;
}

// EnableComponent ----------------------------------------------------------------------------

/// Enables or disables a component (or behaviour) of an object by class name, on entry.
class EnableComponent : public MachineAction {
  BD_ACTION(EnableComponent)
 public:
  void Enter() override {
    SceneObject& o = Target(*this, gameObject);
    Component* c = o.FindComponent(component);
    // Both branches lead to Finish, so a missing component is logged without leaving the action
    // running.
    if (c) {
      c->SetEnabled(enabled.Get(machine()));
    } else {
      LogNameProblemOnce(o.Path() + " has no " + component);
    }
    Finish();
  }

  OwnerOrObject gameObject;
  std::string component;
  BoolVar enabled = true;
};

const ActionClass& EnableComponent::Info() {
  static const ActionClass info = ActionBuilder<EnableComponent>("EnableComponent")
                                      .Param("gameObject", &EnableComponent::gameObject)
                                      .Param("component", &EnableComponent::component, ParamKind::Component)
                                      .Param("enabled", &EnableComponent::enabled)
                                      .Build();
  return info;
}

// GetField -----------------------------------------------------------------------------------

/// Reads a number field of a component (or behaviour) into a float variable.
class GetField : public RepeatingAction {
  BD_ACTION(GetField)
 public:
  OwnerOrObject gameObject;
  std::string component;
  std::string field;
  FloatVar store;

 protected:
  // Finds the component and field by name, as SetField does, but goes through the field's getter.
  // Every failure is logged and returns without touching `store`, which then keeps its earlier
  // value.
  void Apply() override {
    SceneObject& o = Target(*this, gameObject);
    Component* c = o.FindComponent(component);
    if (!c) {
      LogNameProblemOnce(o.Path() + " has no " + component);
      return;
    }
    const FieldInfo* f = c->Class().FindField(field);
    // A field may be described without a getter; it is then reported like an unknown one.
    if (!f || !f->get) {
      LogNameProblemOnce(component + " has no field \"" + field + "\" to read");
      return;
    }
    const Value v = f->get(*c);
    // The type the value holds picks the conversion: an int 3 is stored as 3.0, true as 1.0 and
    // false as 0.0. Text, vectors, colours and objects end in the log. ConvertValue would not
    // serve here, since it refuses a bool where a float is asked for.
    if (const float* x = std::get_if<float>(&v)) store.Set(machine(), *x);
    else if (const int* i = std::get_if<int>(&v)) store.Set(machine(), float(*i));
    else if (const bool* b = std::get_if<bool>(&v)) store.Set(machine(), *b ? 1.0f : 0.0f);
    else machine().LogActionError(*this, component + "." + field + " is not a number");
  }
};

const ActionClass& GetField::Info() {
  static const ActionClass info = ActionBuilder<GetField>("GetField")
                                      .Param("gameObject", &GetField::gameObject)
                                      .Param("component", &GetField::component, ParamKind::Component)
                                      .Param("field", &GetField::field, ParamKind::Field)
                                      .Param("store", &GetField::store)
                                      .Param<BoolVar>("everyFrame", &GetField::everyFrame)
                                      .Build();
  return info;
}

}  // namespace

// RegisterBuiltinActions calls this itself, so a registry filled by that function must not be
// passed here again: Add would meet the same names a second time. A new action in this group needs
// its own Add here, or the registry will not find it.
void RegisterFlowActions(ActionRegistry& r) {
  r.Add(GetField::Info());
  r.Add(EnableComponent::Info());
  r.Add(CountTag::Info());
  r.Add(FloatOperation::Info());
  r.Add(FloatCompare::Info());
  r.Add(FarthestWithTag::Info());
  r.Add(WaitForRest::Info());
  r.Add(Spawn::Info());
  r.Add(Destroy::Info());
  r.Add(SetLabel::Info());
  r.Add(SetVariableOn::Info());
  r.Add(SetLocalPosition::Info());
}

}  // namespace bd
