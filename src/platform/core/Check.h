#pragma once

#include <cstdio>
#include <cstdlib>

/// A programmer error: a condition the code relies on that only a change to the code can break
/// (two component classes of one name, say). Checked in every build, not only in debug ones;
/// when it fails the program says what to fix, where, and stops.
#define BD_CHECK(condition, whatToFix)                                                     \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, whatToFix);                  \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)
