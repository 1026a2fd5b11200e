// The peer workload as a plain program, for instruction counts under cachegrind (bench/peer.sh):
//
//   burrowdash_workload [SCALE] [--startup-only] [--kinematic-pickups]
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "workload/Workload.h"

// Exits with 2 for a bad command line and 1 when the run throws. The summary goes to stdout and
// messages to stderr, so the output can be captured alone.
int main(int argc, char** argv) {
  int scale = 1;
  bool startupOnly = false;
  bool kinematicPickups = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--startup-only") == 0) {
      startupOnly = true;
    } else if (std::strcmp(argv[i], "--kinematic-pickups") == 0) {
      // An empty argument has no non-digit either, so the extra check for a first character sends
      // it to the usage message. A sign is not a digit: "-1" ends there too.
      kinematicPickups = true;
    } else if (std::string(argv[i]).find_first_not_of("0123456789") == std::string::npos && argv[i][0]) {
      scale = std::stoi(argv[i]);
    } else {
      std::fprintf(stderr, "usage: burrowdash_workload [SCALE] [--startup-only] [--kinematic-pickups]\n");
      return 2;
    }
  }
  // Zero passes the digit test above and is turned away here.
  if (scale < 1 || scale > 64) {
    std::fprintf(stderr, "burrowdash_workload: scale %d is outside 1..64\n", scale);
    return 2;
  }
  try {
    std::printf("%s\n", bdbench::RunWorkload(scale, startupOnly, kinematicPickups).Format().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "burrowdash_workload: %s\n", e.what());
    return 1;
  }
  return 0;
}
