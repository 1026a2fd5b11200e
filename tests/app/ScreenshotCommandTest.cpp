// The game's own command line: screenshots through the offscreen driver, and what happens where
// nothing can draw.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Black-box: the built binary without a display, as a CI machine starts it (no scene test context).
class ScreenshotCommandTest : public testing::Test {
 protected:
  /// Runs the game with `env` and `args` (no display: DISPLAY and WAYLAND_DISPLAY unset); its exit
  /// status, with its standard error in `err`.
  int Run(const std::string& env, const std::string& args, std::string& err) {
    const fs::path errFile = dir_ / "stderr.txt";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + " LP_NUM_THREADS=2 " +
                            BURROWDASH_BINARY + " --data-dir " + (dir_ / "data").string() + " " + args +
                            " >/dev/null 2>" + errFile.string();
    const int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    return WEXITSTATUS(status);
  }
  const bdtest::TempDir tmp_{"bd-shot"};
  const fs::path dir_ = tmp_.path();
};

TEST_F(ScreenshotCommandTest, LevelScreenshotWithoutADisplayShowsTheSky) {
  const fs::path shot = dir_ / "level.png";
  std::string err;
  ASSERT_EQ(Run("", "--size 270x480 --screenshot " + shot.string() + " --frames 3", err), 0) << err;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 270);
  EXPECT_EQ(h, 480);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2]}), (std::vector<int>{57, 171, 255}));
  stbi_image_free(px);
}

TEST_F(ScreenshotCommandTest, DriverScreenshotDrawsOffscreenAndFailsClearlyHeadless) {
  const fs::path script = dir_ / "shot.txt";
  const fs::path shot = dir_ / "driver.png";
  std::ofstream(script) << "frames 2\nscreenshot " << shot.string() << "\n";
  std::string err;
  EXPECT_EQ(Run("SDL_VIDEODRIVER=offscreen", "--size 180x320 --script " + script.string(), err), 0) << err;
  EXPECT_TRUE(fs::exists(shot));

  EXPECT_EQ(Run("", "--headless --script " + script.string(), err), 2);
  EXPECT_NE(err.find(script.string() + ":2: screenshot needs a display"), std::string::npos) << err;
}

TEST_F(ScreenshotCommandTest, WithoutADisplayTheGameSaysSoAndPlaysHeadless) {
  std::string err;
  EXPECT_EQ(Run("", "--seconds 0.1", err), 0);
  EXPECT_NE(err.find("burrowdash: no display"), std::string::npos) << err;
  EXPECT_NE(err.find("playing headless"), std::string::npos) << err;
  EXPECT_EQ(Run("", "--size 12x12 --seconds 0.1", err), 2) << "a size too small to play";
}

// Above a megapixel the game tries, then drops, a first window while it chooses its GL context;
// that window's "hidden" must not pause the game (waiting for game time while paused fails).
TEST_F(ScreenshotCommandTest, ALargeWindowStartsUnpaused) {
  const fs::path script = dir_ / "play.txt";
  std::ofstream(script) << "frames 3\nseconds 0.2\n";
  std::string err;
  EXPECT_EQ(Run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", "--size 1080x2400 --script " + script.string(), err), 0)
      << err;
}

}  // namespace
