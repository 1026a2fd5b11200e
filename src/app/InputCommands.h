#pragma once

namespace bd {

class Driver;

/// `touch PHASE X Y [FINGER]` and `tap OBJECT` (see docs/driver.md).
void AddInputCommands(Driver& driver);

}  // namespace bd
