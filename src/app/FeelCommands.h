#pragma once

namespace bd {

class Driver;

/// pause, resume, and the query `audio` (see docs/driver.md).
void AddFeelCommands(Driver& driver);

}  // namespace bd
