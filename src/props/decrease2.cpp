/*
 * Registers the inherited field and op under a second class name; the stepping stays in decrease.
 */
#include "props/decrease2.h"

namespace game {

const bd::ClassInfo& decrease2::Info() {
  // &decrease2::value has type float decrease::*.
  static const bd::ClassInfo info = bd::ClassBuilder<decrease2>("decrease2")
                                        .Field<float>("value", &decrease2::value)
                                        .Op("perd", &decrease2::perd)
                                        .Build();
  return info;
}

}  // namespace game
