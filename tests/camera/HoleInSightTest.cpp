// The hole rides 3 units ahead of the runner and eats the balls of its colour: the player has to
// see it, and the track just ahead of it, however tall the stack grows. The shipped level is
// drawn by the real renderer at a phone's proportions, with stacks of 0 to 60 cubes in each lane,
// and the hole's pixels (and those of the track ahead and of the "+10" it raises) are counted
// against the same view without the runner and its stack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "backends/gl/GlRenderDevice.h"
#include "platform/machine/Machine.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/text/Label.h"
#include "support/CaseName.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

struct View {
  const char* what;
  int cubes;
  float x;  ///< the runner's lane
  int width, height;
};

void PrintTo(const View& v, std::ostream* os) { *os << v.what; }

/// Pixels that changed between two pictures of the same frame: what a recoloured or added object
/// covers as seen, through whatever stands (or fades) in front of it.
int Changed(const bd::Pixels& a, const bd::Pixels& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const uint8_t* p = a.At(x, y);
      const uint8_t* q = b.At(x, y);
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++n;
    }
  }
  return n;
}

/// Every renderer of the object and below it on (`on`) or off.
void ShowAll(bd::SceneObject& o, bool on) {
  if (auto* r = o.TryGet<bd::Renderer>()) r->SetEnabled(on);
  for (bd::SceneObject* c : o.children()) ShowAll(*c, on);
}

const bd::Rgba kMark = bd::Rgba::FromBytes(255, 0, 255, 255);

class HoleInSightTest : public testing::TestWithParam<View> {
 protected:
  /// How much of the hole, of the strip of track ahead of it and of the points label it raised
  /// the current frame shows, in pixels. The strip is a marker laid on the track.
  struct Counts {
    int hole, ahead, label;
  };
  Counts Seen(bdtest::SceneTestContext& g, bd::SceneObject& strip, bd::SceneObject& points) {
    bd::Renderer& disc = g.Object("Hole/Disc").Get<bd::Renderer>();
    bd::Label& label = points.Get<bd::Label>();
    const bd::Rgba was = disc.material().color();
    strip.Get<bd::Renderer>().SetEnabled(false);
    label.SetEnabled(false);
    const bd::Pixels plain = g.Capture();
    disc.material().SetColor(kMark);
    const bd::Pixels marked = g.Capture();
    disc.material().SetColor(was);
    strip.Get<bd::Renderer>().SetEnabled(true);
    const bd::Pixels striped = g.Capture();
    strip.Get<bd::Renderer>().SetEnabled(false);
    label.SetEnabled(true);
    const bd::Pixels labelled = g.Capture();
    return {Changed(plain, marked), Changed(plain, striped), Changed(plain, labelled)};
  }
};

TEST_P(HoleInSightTest, TheHoleTheTrackAheadOfItAndItsPointsAreNotHiddenByTheStack) {
  const View& v = GetParam();
  bdtest::SceneTestContext g(bdtest::SceneOptions{.offscreenGl = true, .screenWidth = v.width, .screenHeight = v.height});
  ASSERT_TRUE(g.ok());
  g.LoadLevel();
  bd::Scene& scene = g.scene();
  bd::Machine& run = g.Object("RunFlow").Get<bd::Machine>();
  run.SendEvent("go");
  g.Frames(1);
  ASSERT_EQ(run.stateName(), "Running");
  run.SetFloat("speed", 0);
  bd::SceneObject& runner = g.Object("Runner");
  runner.SetPosition({0, 0, 150});  // a stretch with nothing in the runner's way
  g.Frames(1);
  for (int i = 0; i < v.cubes; ++i) {
    scene.Instantiate(scene.FindTemplate("PickUpCube")).SetPosition(runner.position() + bd::Vec3{0, 0.5f, 0});
    g.Frames(1);
  }
  ASSERT_EQ(scene.FindAllWithTag("Respawn").size(), size_t(v.cubes));
  runner.SetPosition({v.x, 0, 150});
  g.Frames(60);  // the camera settles, the hole comes along, the fades run their course

  if (const char* dir = std::getenv("BURROWDASH_FIGURES")) {
    std::string error;
    const std::string lane = v.x == 0 ? "x0" : (v.x < 0 ? "xm" : "x") + std::to_string(std::abs(v.x)).substr(0, 3);
    const std::string file = std::string(dir) + "/hole-" + std::to_string(v.cubes) + "cubes-" + lane + "-" +
                             (v.height * 9 == v.width * 16 ? "9x16" : "9x20") + ".png";
    const bd::Pixels shot = g.Capture();
    EXPECT_TRUE(bd::WritePng(file, shot)) << file;
  }

  // Four units of track past the hole's far edge, where the next balls come from, and the "+10"
  // of a ball eaten half a second ago.
  const bd::Vec3 hole = g.Object("Hole").position();
  const float r = 0.5f * g.Object("Hole").localScale().x;
  bd::SceneObject& strip = scene.CreateObject("AheadMark");
  strip.SetPosition({hole.x, 0.03f, hole.z + r + 2});
  strip.SetLocalScale({2 * r, 0.02f, 4});
  strip.AddComponent(bd::Renderer::Info());
  strip.Get<bd::Renderer>().material().SetColor(kMark);
  strip.Get<bd::Renderer>().SetEnabled(false);
  bd::SceneObject& points = scene.Instantiate(scene.FindTemplate("RisingPoints"));
  points.SetPosition(hole + bd::Vec3{0, 1.2f, 0.6f});  // where the flow raises it over an eaten ball
  g.Frames(30);

  const Counts with = Seen(g, strip, points);
  ShowAll(runner, false);
  const Counts without = Seen(g, strip, points);
  ASSERT_GT(without.hole, 300) << "the hole is in the picture at all";
  ASSERT_GT(without.ahead, 1000) << "the track ahead is in the picture at all";
  ASSERT_GT(without.label, 300) << "the label is in the picture at all";
  EXPECT_GE(2 * with.hole, without.hole) << with.hole << " of " << without.hole << " hole pixels show";
  EXPECT_GE(2 * with.ahead, without.ahead) << with.ahead << " of " << without.ahead << " pixels of the track ahead show";
  EXPECT_GE(2 * with.label, without.label) << with.label << " of " << without.label << " pixels of the \"+10\" show";
}

constexpr int kW = 540, kH16 = 960, kH20 = 1200;

const View kViews[] = {
    {"0 cubes left 9x16", 0, -2.6f, kW, kH16},    {"0 cubes centre 9x16", 0, 0, kW, kH16},
    {"0 cubes right 9x16", 0, 2.5f, kW, kH16},    {"20 cubes left 9x16", 20, -2.6f, kW, kH16},
    {"20 cubes centre 9x16", 20, 0, kW, kH16},    {"20 cubes right 9x16", 20, 2.5f, kW, kH16},
    {"40 cubes left 9x16", 40, -2.6f, kW, kH16},  {"40 cubes centre 9x16", 40, 0, kW, kH16},
    {"40 cubes right 9x16", 40, 2.5f, kW, kH16},  {"60 cubes left 9x16", 60, -2.6f, kW, kH16},
    {"60 cubes centre 9x16", 60, 0, kW, kH16},    {"60 cubes right 9x16", 60, 2.5f, kW, kH16},
    {"0 cubes left 9x20", 0, -2.6f, kW, kH20},    {"0 cubes centre 9x20", 0, 0, kW, kH20},
    {"0 cubes right 9x20", 0, 2.5f, kW, kH20},    {"20 cubes left 9x20", 20, -2.6f, kW, kH20},
    {"20 cubes centre 9x20", 20, 0, kW, kH20},    {"20 cubes right 9x20", 20, 2.5f, kW, kH20},
    {"40 cubes left 9x20", 40, -2.6f, kW, kH20},  {"40 cubes centre 9x20", 40, 0, kW, kH20},
    {"40 cubes right 9x20", 40, 2.5f, kW, kH20},  {"60 cubes left 9x20", 60, -2.6f, kW, kH20},
    {"60 cubes centre 9x20", 60, 0, kW, kH20},    {"60 cubes right 9x20", 60, 2.5f, kW, kH20},
};

INSTANTIATE_TEST_SUITE_P(Stacks, HoleInSightTest, testing::ValuesIn(kViews), bdtest::NameFromWhat());

}  // namespace
}  // namespace game
