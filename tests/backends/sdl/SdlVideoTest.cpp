// Multisampling by drawable size, through SDL's offscreen driver (no display needed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "backends/sdl/SdlVideo.h"
#include "support/CaseName.h"

namespace bd {
namespace {

// An msaa of nullptr means the variable is removed for that case, while "0" and "4" are passed on
// as text, so unset and "0" stay distinct.
struct SampleCase {
  const char* what;
  int width, height;
  const char* msaa;  ///< BURROWDASH_MSAA, or nullptr when unset
  int samples;
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.what; }

// Each case changes a process-wide environment variable, so the fixture saves its value before the
// test and puts it back afterwards. The optional keeps "was unset" apart from "was set to an empty
// string".
class MultisampleTest : public testing::TestWithParam<SampleCase> {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("BURROWDASH_MSAA")) saved_ = old;
  }
  void TearDown() override {
    if (saved_) {
      setenv("BURROWDASH_MSAA", saved_->c_str(), 1);
    } else {
      unsetenv("BURROWDASH_MSAA");
    }
  }
  std::optional<std::string> saved_;
};

TEST_P(MultisampleTest, FollowsTheDrawableSizeUnlessForced) {
  const SampleCase& c = GetParam();
  if (c.msaa) {
    setenv("BURROWDASH_MSAA", c.msaa, 1);
  } else {
    // Without this, a value inherited from the shell would stand in for the size rule in the
    // nullptr cases.
    unsetenv("BURROWDASH_MSAA");
  }
  std::string error;
  auto video = SdlVideo::Open({c.width, c.height, true, "msaa"}, error);
  ASSERT_NE(video, nullptr) << error;
  EXPECT_EQ(video->drawableSize().width, c.width);
  EXPECT_EQ(video->samples(), c.samples) << c.what;
}

// With the variable unset, 720x1280 (921600 pixels) keeps four samples and 1080x1920 (2073600)
// gets none, so the switch lies between those sizes. The forced rows reverse the result at either
// end.
const SampleCase kSampleCases[] = {
    {"the default window keeps four samples", 540, 960, nullptr, 4},
    {"720x1280 is still under the limit", 720, 1280, nullptr, 4},
    {"a phone's full resolution draws without", 1080, 1920, nullptr, 0},
    {"forced on at full resolution", 1080, 1920, "4", 4},
    {"forced off on a small window", 540, 960, "0", 0},
};

INSTANTIATE_TEST_SUITE_P(Sizes, MultisampleTest, testing::ValuesIn(kSampleCases), bdtest::NameFromWhat());

}  // namespace
}  // namespace bd
