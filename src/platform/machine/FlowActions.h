#pragma once

namespace bd {

class ActionRegistry;

/// Adds the actions a level's flow is built from to `registry`:
///   CountTag         count the active objects of a tag into a float variable
///   FloatOperation   a = a op b (add, subtract, multiply, divide, min, max, floor, round, clamp)
///   FloatCompare     send an event as a is below, equal to or above b
///   FarthestWithTag  the farthest reach along +z of the active objects of a tag
///   WaitForRest      wait until the bodies of a tag have come to rest (or a time-out)
///   Spawn            instantiate a template at an object, optionally under a parent
///   Destroy          destroy an object, now or after a delay
///   SetLabel         write a label's text from a pattern and a number or another label
///   SetVariableOn    set or add to a float variable of another object's machine
///   SetLocalPosition move an object within its parent, axis by axis
///   GetField         read a number field of a component into a float variable
///   EnableComponent  enable or disable a component of an object by class name
void RegisterFlowActions(ActionRegistry& registry);

}  // namespace bd
