#pragma once

namespace bd {

class Driver;

/// `var OBJECT NAME`, `state OBJECT` and `event OBJECT EVENT` (see docs/driver.md).
void AddMachineCommands(Driver& driver);

}  // namespace bd
