// Real windows under a private X server: the mouse, taps, resizing and closing as a player meets
// them. Skipped, with the reason, where Xvfb or xdotool is missing.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "backends/sdl/SdlVideo.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneTestContext.h"
#include "support/Xvfb.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

// Two buttons that write distinct values into a bar; the bar tells which one a tap reached.
constexpr const char* kTapScene = R"(
objects:
  - name: Eye
    tag: MainCamera
    components:
      - Camera: {backgroundColor: [57, 171, 255, 255]}
  - name: Canvas
    children:
      - name: Bar
        components:
          - Slider: {value: 0}
      - name: Top
        position: [0, 400, 0]
        components:
          - Button: {size: [300, 120], target: Bar, operation: SetValue, argument: "0.25"}
      - name: Bottom
        position: [0, -400, 0]
        components:
          - Button: {size: [300, 120], target: Bar, operation: SetValue, argument: "0.75"}
)";

// Canvas points near the buttons' edges, where a wrong scale or a flipped axis misses.
const Vec2 kTopPoint{130, 400 - 55};
const Vec2 kBottomPoint{-130, -400 + 55};

// Black-box: the built binary in a real window under a private X server, driven by xdotool (no scene
// test context: the window, its events and its size are what is tested).
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!bdtest::Xvfb::Available()) GTEST_SKIP() << bdtest::Xvfb::kMissing;
    x_ = std::make_unique<bdtest::Xvfb>();
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
    std::ofstream(dir_ / "tap.yaml") << kTapScene;
  }

  /// The game in a window on the tap scene, or on the shipped level when `level` is set.
  std::unique_ptr<bdtest::Child> StartGame(const std::string& size, bool script, bool level = false) {
    std::vector<std::string> argv = {BURROWDASH_BINARY, "--data-dir", (dir_ / "data").string(), "--size", size,
                                     "--seed", "5"};
    if (!level) {
      argv.push_back("--scene");
      argv.push_back((dir_ / "tap.yaml").string());
    }
    if (script) {
      argv.push_back("--script");
      argv.push_back("-");
    }
    return std::make_unique<bdtest::Child>(
        argv, std::vector<std::string>{"DISPLAY=" + x_->display(), "SDL_VIDEODRIVER=x11", "LP_NUM_THREADS=2"});
  }
  /// Runs frames and waits until they ran (a query answers only after them).
  std::string Frames(bdtest::Child& game, int n) {
    game.Write("frames " + std::to_string(n) + "\nfield Bar Slider value\n");
    return game.ReadLine();
  }
  std::string WindowOf(const char* title) { return x_->Xdotool(std::string("search --sync --name ") + title); }

  std::unique_ptr<bdtest::Xvfb> x_;
  const bdtest::TempDir tmp_{"bd-window"};
  const fs::path dir_ = tmp_.path();
};

TEST_F(WindowTest, TapsHitTheSameButtonsOnScreenAsHeadlessAtTwoWindowSizes) {
  // Headless: the canvas points on the reference screen.
  {
    bdtest::SceneTestContext headless(bdtest::EngineOnly());
    auto ui = std::make_unique<UiSystem>();
    UiSystem& sink = *ui;
    headless.engine().AddSystem(std::move(ui));
    headless.Load(kTapScene);
    const CanvasMap map(headless.engine().screen());
    for (auto [point, value] : {std::pair{kTopPoint, 0.25f}, {kBottomPoint, 0.75f}}) {
      sink.PushTouch({TouchEvent::Kind::Down, 0, map.ToScreen(point)});
      sink.PushTouch({TouchEvent::Kind::Up, 0, map.ToScreen(point)});
      headless.engine().RunFrames(1);
      EXPECT_FLOAT_EQ(headless.Object("Canvas/Bar").Get<Slider>().value, value);
    }
  }
  // On screen: the same canvas points clicked with the mouse, in a portrait and a squarer window.
  for (auto [w, h] : {std::pair{540, 960}, {800, 900}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    auto game = StartGame(std::to_string(w) + "x" + std::to_string(h), true);
    ASSERT_EQ(Frames(*game, 3), "0");
    const std::string window = WindowOf("Burrowdash");
    ASSERT_FALSE(window.empty());
    const CanvasMap map(Screen{w, h});
    for (auto [point, value] : {std::pair{kTopPoint, "0.25"}, {kBottomPoint, "0.75"}}) {
      const Vec2 p = map.ToScreen(point);
      x_->Xdotool("mousemove --window " + window + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) +
                  " mousedown 1");
      Frames(*game, 2);
      x_->Xdotool("mouseup 1");
      EXPECT_EQ(Frames(*game, 2), value);
    }
    game->Write("quit\n");
    EXPECT_EQ(game->Wait(), 0);
  }
}

TEST_F(WindowTest, KeepsDrawingWhenResizedAndQuitsCleanlyWhenClosed) {
  auto game = StartGame("540x960", true);
  ASSERT_EQ(Frames(*game, 2), "0");
  const std::string window = WindowOf("Burrowdash");
  ASSERT_FALSE(window.empty());
  x_->Xdotool("windowsize " + window + " 600 700");
  Frames(*game, 3);
  const fs::path shot = dir_ / "resized.png";
  game->Write("screenshot " + shot.string() + "\n");
  ASSERT_EQ(Frames(*game, 1), "0");
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 700);
  const int corner = ((h - 1) * w + (w - 1)) * 3;
  EXPECT_EQ((std::vector<int>{px[corner], px[corner + 1], px[corner + 2]}), (std::vector<int>{57, 171, 255}));
  stbi_image_free(px);

  // Closing the window ends the script as quit does, with the input still open.
  ASSERT_TRUE(x_->Close(std::stoul(window)));
  game->Write("frames 2\nframes 2\nframes 2\n");
  EXPECT_EQ(game->Wait(5000), 0);
}

TEST_F(WindowTest, ClosingTheWindowOfAPlayingGameEndsIt) {
  auto game = StartGame("540x960", false);
  const std::string window = WindowOf("Burrowdash");
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(x_->Close(std::stoul(window)));
  EXPECT_EQ(game->Wait(5000), 0);
  EXPECT_NE(game->RestOfOutput().find("played level"), std::string::npos);
}

// A drag on the shipped level: down, right, back a little, up; one step every two frames. Screen
// pixels of a 540 x 960 window (no high-DPI scaling under Xvfb, so also its drawable's pixels).
struct DragStep {
  const char* phase;
  int x, y;
};
const DragStep kDrag[] = {{"began", 270, 600}, {"moved", 370, 610}, {"moved", 340, 605}, {"ended", 340, 605}};

/// The runner's x from a `position Runner` line ("x y z").
float RunnerX(const std::string& line) { return std::stof(line.substr(0, line.find(' '))); }

TEST_F(WindowTest, AMouseDragSteersTheRunnerAsTheSameTouchesDoHeadless) {
  // Headless: the driver's touches at those pixels, on a screen of the window's drawable size.
  std::string script = "frames 3\n";
  for (const DragStep& d : kDrag) {
    script += std::string("touch ") + d.phase + " " + std::to_string(d.x) + " " + std::to_string(d.y) + "\nframes 2\n";
  }
  script += "position Runner\n";
  std::ofstream(dir_ / "drag.txt") << script;
  bdtest::Child headless({BURROWDASH_BINARY, "--headless", "--seed", "5", "--data-dir", (dir_ / "headless").string(),
                          "--log", (dir_ / "headless.log").string(),
                          "--screen", "540x960", "--script", (dir_ / "drag.txt").string()},
                         {});
  const std::string headlessEnd = headless.ReadLine();
  ASSERT_EQ(headless.Wait(), 0);
  ASSERT_FALSE(headlessEnd.empty());

  // In the window: the mouse does the same. A script in a window runs the same 1/60 s frames as
  // headless, so the same drag steers by the same amount; each step is made while the game
  // waits for its next line, and lands in the frames that follow.
  auto game = StartGame("540x960", true, true);
  game->Write("frames 3\nposition Runner\n");
  ASSERT_EQ(RunnerX(game->ReadLine()), 0.0f);
  const std::string window = WindowOf("Burrowdash");
  ASSERT_FALSE(window.empty());
  for (const DragStep& d : kDrag) {
    const std::string phase = d.phase;
    if (phase != "ended") {
      x_->Xdotool("mousemove --sync --window " + window + " " + std::to_string(d.x) + " " + std::to_string(d.y));
    }
    if (phase == "began") x_->Xdotool("mousedown 1");
    if (phase == "ended") x_->Xdotool("mouseup 1");
    game->Write("frames 2\nposition Runner\n");
    ASSERT_FALSE(game->ReadLine().empty()) << "after " << phase;
  }
  game->Write("position Runner\nquit\n");
  const std::string windowEnd = game->ReadLine();
  EXPECT_EQ(game->Wait(), 0);
  ASSERT_FALSE(windowEnd.empty());

  // 70 pixels to the right on a 540-pixel screen: 70 x 1/60 s x (1180 / 540 x 0.5) units.
  const float expected = 70.0f / 60.0f * (1180.0f / 540.0f * 0.5f);
  EXPECT_NEAR(RunnerX(headlessEnd), expected, 1e-3f) << headlessEnd;
  EXPECT_NEAR(RunnerX(windowEnd), RunnerX(headlessEnd), 1e-4f) << windowEnd << " in the window, " << headlessEnd
                                                                << " headless";
}

// The menu with the mouse on the shipped level: clicks on the shop button and the shop's close
// button work them and leave the run waiting; a click elsewhere starts it.
TEST_F(WindowTest, MouseClicksOnTheMenuNeverStartTheRun) {
  auto game = StartGame("540x960", true, true);
  game->Write("frames 3\nstate RunFlow\n");
  ASSERT_EQ(game->ReadLine(), "Ready");
  const std::string window = WindowOf("Burrowdash");
  ASSERT_FALSE(window.empty());
  const CanvasMap map(Screen{540, 960});
  auto click = [&](Vec2 canvas) {
    const Vec2 p = map.ToScreen(canvas);
    x_->Xdotool("mousemove --sync --window " + window + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) +
                " mousedown 1");
    game->Write("frames 2\nstate RunFlow\n");
    game->ReadLine();
    x_->Xdotool("mouseup 1");
    game->Write("frames 3\nstate Menu\nstate RunFlow\n");
    const std::string menu = game->ReadLine();
    return menu + " " + game->ReadLine();
  };
  EXPECT_EQ(click({250, -700}), "ShopOpen Ready");  // Menu/ShopButton
  EXPECT_EQ(click({400, 440}), "Idle Ready");       // Menu/Shop/Close
  EXPECT_EQ(click({0, 300}), "Idle Running");       // the level
  game->Write("quit\n");
  EXPECT_EQ(game->Wait(), 0);
}

struct Recorder : TouchSink {
  void PushTouch(const TouchEvent& e) override { events.push_back(e); }
  std::vector<TouchEvent> events;
};

TEST_F(WindowTest, MouseDragArrivesAsTheSameTouchesAsAScriptedDrag) {
  setenv("DISPLAY", x_->display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  auto video = SdlVideo::Open({540, 960, false, "drag"}, error);
  ASSERT_NE(video, nullptr) << error;
  const std::string window = WindowOf("drag");
  ASSERT_FALSE(window.empty());
  Recorder r;
  auto pumpUntil = [&](size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (r.events.size() < count && std::chrono::steady_clock::now() < until) {
      video->PumpEvents(r);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  // Let the window settle (mapped, exposed) before the pointer comes in.
  for (int i = 0; i < 20; ++i) {
    video->PumpEvents(r);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  x_->Xdotool("mousemove --window " + window + " 100 500");
  video->PumpEvents(r);  // hovering is no touch
  x_->Xdotool("mousedown 1");
  pumpUntil(1);
  x_->Xdotool("mousemove --window " + window + " 300 520");
  pumpUntil(2);
  x_->Xdotool("mouseup 1");
  pumpUntil(3);
  // What `touch began 100 500`, `touch moved 300 520`, `touch ended 300 520` feed headless: the
  // same finger 0 at the same pixels, so the same touch list steers the runner the same.
  using K = TouchEvent::Kind;
  const TouchEvent expected[] = {{K::Down, 0, {100, 500}}, {K::Move, 0, {300, 520}}, {K::Up, 0, {300, 520}}};
  ASSERT_EQ(r.events.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(r.events[i].fingerId, 0) << i;
    EXPECT_EQ(r.events[i].position, expected[i].position) << i;
  }
}

}  // namespace
}  // namespace bd
