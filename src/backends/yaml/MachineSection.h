#pragma once

namespace bd {

/// Lets scene files hold a top-level `machines:` section (format in docs/scene-format.md).
/// Registers the layer's built-in actions too. Safe to call more than once.
void RegisterMachineSection();

}  // namespace bd
