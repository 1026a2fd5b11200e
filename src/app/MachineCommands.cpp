/*
 * Adds driver commands that read a machine's variable or state and send it events. Every handler
 * finds its machine through MachineOn, so a missing machine fails alike in all three. The handlers
 * keep a reference to the driver, which must outlive them.
 */
#include "app/MachineCommands.h"

#include <ostream>

#include "app/Driver.h"
#include "platform/machine/Machine.h"
#include "platform/scene/Engine.h"

namespace bd {

namespace {

Machine& MachineOn(Driver& d, const std::string& path) {
  Machine* m = d.Object(path, false).TryGet<Machine>();
  if (!m) throw Driver::Failure{"object \"" + path + "\" has no machine"};
  try {
    // Called only for the PlatformError it may throw, passed on as a Driver::Failure with the same
    // text.
    m->def();
  } catch (const PlatformError& e) {
    throw Driver::Failure{e.what()};
  }
  return *m;
}

}  // namespace

void AddMachineCommands(Driver& driver) {
  driver.AddCommand("var", "var OBJECT NAME", 2, 2, [&driver](const Driver::Args& a) {
    Machine& m = MachineOn(driver, a[0]);
    const int i = m.FindVariable(a[1]);
    if (i < 0) throw Driver::Failure{"machine " + m.machine + " has no variable \"" + a[1] + "\""};
    driver.out() << FormatValue(m.Variable(i)) << '\n';
  });
  driver.AddCommand("state", "state OBJECT", 1, 1, [&driver](const Driver::Args& a) {
    driver.out() << MachineOn(driver, a[0]).stateName() << '\n';
  });
  driver.AddCommand("event", "event OBJECT EVENT", 2, 2,
                    [&driver](const Driver::Args& a) { MachineOn(driver, a[0]).SendEvent(a[1]); });
}

}  // namespace bd
