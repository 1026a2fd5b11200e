// The page's entry point: the same game as on the desktop, with its data directory in the
// browser's storage (IndexedDB, mounted at /data by web/pre.js before main runs). A damaged store
// the browser kept is recovered as on the desktop: moved aside, the preferences restored from
// their backup copy where there is one, and a notice shown.
//
// The page passes only the window's size and, for a shared layout, a seed (web/page.js): those two
// are read here, so that the desktop's command line reader (its tools, the bot, recordings) is
// not part of the download.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "app/App.h"
#include "app/web/WebPlay.h"

namespace {

constexpr const char* kDataDir = "/data";

bool ParseSeed(std::string_view text, uint64_t& seed) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, seed);
  return ec == std::errc() && at == end && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
  bd::MarkStartStep("main");
  setenv("BURROWDASH_DATA_DIR", kDataDir, 1);
  bd::AppOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if ((name != "--size" && name != "--seed") || i + 1 >= argc) {
      std::cerr << "burrowdash: the page passes --size WxH and --seed N, not \"" << name << "\"\n";
      return 2;
    }
    const std::string value = argv[++i];
    if (name == "--size" && !bd::ParseScreenSize(value, options.width, options.height)) {
      std::cerr << "--size: \"" << value << "\" is not WIDTHxHEIGHT, like 540x960\n";
      return 2;
    }
    uint64_t seed = 0;
    if (name == "--seed") {
      if (!ParseSeed(value, seed)) {
        std::cerr << "--seed: \"" << value << "\" is not a whole number\n";
        return 2;
      }
      options.seed = seed;
    }
  }
  return bd::RunGame(options);
}
