// The page's entry point: the same program as on the desktop, with its data directory in the
// browser's storage (IndexedDB, mounted at /data by web/pre.js before main runs). A damaged store
// the browser kept is recovered as on the desktop: moved aside, the preferences restored from
// their backup copy where there is one, and a notice shown.
#include <cstdlib>

#include "app/App.h"

namespace {

constexpr const char* kDataDir = "/data";

}  // namespace

int main(int argc, char** argv) {
  setenv("BURROWDASH_DATA_DIR", kDataDir, 1);
  return bd::Main(argc, argv);
}
