// The compiled scene copies of every game the tests start (and of the loads the tests make
// themselves through the user's cache folder) go to a folder of the build tree, never to the
// cache folder of whoever runs the tests.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool kCacheHomeSet = [] {
  const std::string home = std::filesystem::path(BURROWDASH_BINARY).parent_path().string() + "/test-cache";
  return ::setenv("XDG_CACHE_HOME", home.c_str(), 1) == 0;
}();

}  // namespace
