// A real window under a private X server losing the keyboard focus: the game pauses until a
// click on "TAP TO RESUME". Skipped, with the reason, where Xvfb or xdotool is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/Xvfb.h"
#include "support/TempDir.h"

// After gtest, whose names Xlib's macros (None) would clash with.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

TEST(PauseWindowTest, AWindowThatLosesFocusPausesUntilTheResumeTap) {
  if (!bdtest::Xvfb::Available()) GTEST_SKIP() << bdtest::Xvfb::kMissing;
  bdtest::Xvfb x;
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  const bdtest::TempDir tmp("bd-pausewin");
  const fs::path dir = tmp.path();
  bdtest::Child game({BURROWDASH_BINARY, "--data-dir", (dir / "data").string(), "--size", "540x960", "--seed", "5",
                      "--script", "-"},
                     {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "LP_NUM_THREADS=2"});
  auto ask = [&](const std::string& commands) {
    game.Write(commands);
    return game.ReadLine();
  };
  const std::string window = x.Xdotool("search --sync --name Burrowdash");
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(ask("tap TapZone\nframes 60\nstate RunFlow\n"), "Running");

  Display* display = XOpenDisplay(x.display().c_str());
  ASSERT_NE(display, nullptr);
  // Give the window the focus, then take it away, as switching to another program does.
  XSetInputFocus(display, Window(std::stoul(window)), RevertToNone, CurrentTime);
  XSync(display, False);
  for (int i = 0; i < 10; ++i) {
    ASSERT_NE(ask("frames 2\naudio\n").find("paused no"), std::string::npos) << "focused, it plays";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  XSync(display, False);
  bool paused = false;
  for (int i = 0; i < 100 && !paused; ++i) {
    paused = ask("frames 1\naudio\n").find("paused yes") != std::string::npos;
    if (!paused) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(display);
  ASSERT_TRUE(paused) << "the focus went and the game did not pause";

  const std::string before = ask("position Runner\n");
  EXPECT_EQ(ask("frames 120\nposition Runner\n"), before) << "paused, the runner stays put";
  EXPECT_EQ(ask("active PauseScreen/Panel\n"), "true");

  // A click anywhere on the window is the resume tap.
  x.Xdotool("mousemove --window " + window + " 270 480");
  x.Xdotool("mousedown 1");
  ask("frames 2\nstate RunFlow\n");
  x.Xdotool("mouseup 1");
  bool resumed = false;
  for (int i = 0; i < 100 && !resumed; ++i) {
    resumed = ask("frames 1\naudio\n").find("paused no") != std::string::npos;
    if (!resumed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(resumed);
  EXPECT_NE(ask("frames 30\nposition Runner\n"), before) << "and runs on";
  game.CloseInput();
  EXPECT_EQ(game.Wait(5000), 0);
}

}  // namespace
