#pragma once

#include <string>

#include "platform/scene/Value.h"

namespace bd {

class ActionRegistry;

/// Adds the layer's own actions, and the flow actions (FlowActions.h), to `registry`:
///   Invoke         call an operation by name on an object (with an optional argument)
///   SetActive      activate or deactivate an object
///   Wait           wait some seconds of game time, then finish and send an event
///   MoveAlongAxis  move an object every frame along an axis at a variable speed
///   FollowObject   keep an object at another's position plus an offset
///   SetVariable    set a variable; AddVariable: add to a float or int variable
///   SetField       set a field of a component or behaviour of an object
///   SetFieldWithTag  the same on every active object of a tag that has the component
///   TriggerEvent   send an event when a collider (with a tag) enters an object's trigger
void RegisterBuiltinActions(ActionRegistry& registry);

/// Converts a machine or scene value to `type` (whole numbers widen to floats, floats narrow to
/// ints when whole); false when it does not fit.
bool ConvertValue(const Value& in, ValueType type, Value& out);

}  // namespace bd
