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
#include "support/ScreenScene.h"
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

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!bdtest::Xvfb::Available()) GTEST_SKIP() << bdtest::Xvfb::kMissing;
    x_ = std::make_unique<bdtest::Xvfb>();
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
    dir_ = fs::temp_directory_path() / ("bd-window-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "tap.yaml") << kTapScene;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::unique_ptr<bdtest::Child> StartGame(const std::string& size, bool script) {
    std::vector<std::string> argv = {BURROWDASH_BINARY, "--data-dir", (dir_ / "data").string(), "--scene",
                                     (dir_ / "tap.yaml").string(), "--size", size};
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
  fs::path dir_;
};

TEST_F(WindowTest, TapsHitTheSameButtonsOnScreenAsHeadlessAtTwoWindowSizes) {
  // Headless: the canvas points on the reference screen.
  {
    bdtest::ScreenScene headless(kTapScene);
    auto ui = std::make_unique<UiSystem>();
    UiSystem& sink = *ui;
    headless.engine().AddSystem(std::move(ui));
    headless.Load();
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
