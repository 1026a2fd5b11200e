/*
 * Checks a button's shape when it is created and carries out its tap: first the sound, then the
 * named operation on the target, then the event. The operation's argument is kept as text and
 * converted only at the tap, because its type depends on the operation found on the target.
 * Settings that don't fit raise ContentError, which ends the tap at that step.
 */
#include "platform/ui/Button.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiShape.h"

namespace bd {

const ClassInfo& Button::Info() {
  static const ClassInfo info = ClassBuilder<Button>("Button")
                                    .Field("size", &Button::size)
                                    .Field("color", &Button::color)
                                    .Field("pressedColor", &Button::pressedColor)
                                    .Field("interactable", &Button::interactable)
                                    .Field("target", &Button::target)
                                    .Field("operation", &Button::operation)
                                    .Field("argument", &Button::argument)
                                    .Field("event", &Button::event)
                                    .Field("shape", &Button::shape)
                                    .Field("sound", &Button::sound)
                                    .Op("Tap", &Button::Tap)
                                    .Build();
  return info;
}

namespace {

// Searches the components in their stored order and returns the first match, so if two components
// offer the same operation name the earlier one decides the argument type. Null when none has it.
const OperationInfo* FindOperation(const SceneObject& o, const std::string& name) {
  for (const auto& c : o.components()) {
    if (const OperationInfo* op = c->Class().FindOperation(name)) return op;
  }
  return nullptr;
}

}  // namespace

void Button::Created() {
  if (IsUiShape(shape)) return;
  Log::Write("Button on " + object().Path() + ": no shape \"" + shape + "\" (" + std::string(kUiShapeNames) +
             "); drawn as a rectangle");
  // Written back to the field, so code that reads `shape` later gets a known name.
  shape = "rect";
}

void Button::Tap() {
  if (!sound.empty()) PlayNamedSound(engine(), sound);
  // A target that was set and has gone raises the missing-reference error.
  SceneObject& to = target.WasSet() ? *target : object();
  if (!operation.empty()) {
    const OperationInfo* op = FindOperation(to, operation);
    if (!op) {
      throw ContentError(object().Path() + ": " + to.Path() + " has no operation \"" + operation + "\"");
    }
    // Passed on as it is when the operation takes no argument; the text in `argument` is then
    // ignored.
    Value arg;
    if (op->argType == ValueType::Object) {
      SceneObject* found = scene().FindPath(argument, true);
      if (!found) throw ContentError(object().Path() + ": no object \"" + argument + "\" for " + operation);
      arg = ObjectRef(found);
    } else if (op->argType != ValueType::None && !ParseScalar(argument, op->argType, arg)) {
      throw ContentError(object().Path() + ": " + operation + " takes " + ToString(op->argType) +
                          ", not \"" + argument + "\"");
    }
    to.Send(operation, arg);
  }
  // The operation has already run by now, so a failure here does not undo it.
  if (!event.empty() && !to.Send("SendEvent", Value(event))) {
    throw ContentError(object().Path() + ": " + to.Path() + " has no state machine for event \"" + event + "\"");
  }
}

}  // namespace bd
