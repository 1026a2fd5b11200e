#pragma once

namespace bd {

class Driver;

/// Driver queries over what the level generation builds: positions of a tag, material colours
/// and component switches (docs/driver.md).
void AddQueryCommands(Driver& driver);

}  // namespace bd
