#pragma once

namespace bd {

class ActionRegistry;
class SceneSections;

/// Lets scene files hold a top-level `machines:` section (format in docs/scene-format.md), whose
/// actions are looked up in `actions` as the section is read; `actions` outlives `sections`.
void RegisterMachineSection(SceneSections& sections, const ActionRegistry& actions);

}  // namespace bd
