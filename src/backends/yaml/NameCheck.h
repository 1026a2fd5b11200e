#pragma once

namespace bd {

class ClassRegistry;
class SceneSections;

/// Adds the load check of the names that content gives as text: the operations, components and
/// fields that machine actions name (Invoke, EnableComponent, GetField, SetField), a Button's
/// operation and event on its target, a Renderer's mesh. Where the target is the machine's own
/// object or a literal path, a name the target lacks is a load error at its file:line:col naming
/// what the target has; a target held in a variable is checked when the action runs.
/// `classes` is the registry the scene loads against; it outlives `sections`.
void RegisterNameCheck(SceneSections& sections, const ClassRegistry& classes);

}  // namespace bd
