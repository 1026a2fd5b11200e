// How edges are smoothed, by drawable size, through SDL's offscreen driver (no display needed):
// multisampling on small drawables, the outline fringe on large ones, either forced by the
// environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "backends/sdl/SdlVideo.h"
#include "support/CaseName.h"

namespace bd {
namespace {

struct SampleCase {
  const char* what;
  int width, height;
  const char* msaa;  ///< BURROWDASH_MSAA, or nullptr when unset
  int samples;
  bool edges = false;             ///< the outline fringe
  const char* edgeAa = nullptr;   ///< BURROWDASH_EDGE_AA, or nullptr when unset
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.what; }

class MultisampleTest : public testing::TestWithParam<SampleCase> {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      if (const char* old = std::getenv(kNames[i])) saved_[i] = old;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static constexpr const char* kNames[2] = {"BURROWDASH_MSAA", "BURROWDASH_EDGE_AA"};
  std::optional<std::string> saved_[2];
};

TEST_P(MultisampleTest, FollowsTheDrawableSizeUnlessForced) {
  const SampleCase& c = GetParam();
  Set("BURROWDASH_MSAA", c.msaa);
  Set("BURROWDASH_EDGE_AA", c.edgeAa);
  std::string error;
  auto video = SdlVideo::Open({c.width, c.height, true, "msaa"}, error);
  ASSERT_NE(video, nullptr) << error;
  EXPECT_EQ(video->drawableSize().width, c.width);
  EXPECT_EQ(video->samples(), c.samples) << c.what;
  EXPECT_EQ(video->edgeSmoothing(), c.edges) << c.what;
}

const SampleCase kSampleCases[] = {
    {"the default window keeps four samples", 540, 960, nullptr, 4},
    {"720x1280 is still under the limit", 720, 1280, nullptr, 4},
    {"a phone's full resolution gets the fringe instead", 1080, 1920, nullptr, 0, true},
    {"so does a tall phone", 1080, 2400, nullptr, 0, true},
    {"forced on at full resolution, no fringe", 1080, 1920, "4", 4},
    {"forced off on a small window", 540, 960, "0", 0},
    {"forced off at full resolution: nothing smoothed", 1080, 1920, "0", 0},
    {"the fringe forced on a small window, no samples", 540, 960, nullptr, 0, true, "1"},
    {"the fringe forced off at full resolution", 1080, 1920, nullptr, 0, false, "0"},
};

INSTANTIATE_TEST_SUITE_P(Sizes, MultisampleTest, testing::ValuesIn(kSampleCases), bdtest::NameFromWhat());

}  // namespace
}  // namespace bd
