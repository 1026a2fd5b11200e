#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "support/CaseName.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

constexpr int kW = 180, kH = 320;

/// Drawn by the real renderer into a kW x kH offscreen surface.
bdtest::SceneOptions Offscreen() {
  return bdtest::EngineOnly({.offscreenGl = true, .screenWidth = kW, .screenHeight = kH});
}

// Camera at the origin looking along +z over a sky of (57, 171, 255); fog from 20 to 40 units,
// orange unless `fogColor` says otherwise.
std::string Scene(const std::string& objects, const std::string& fogColor = "[200, 120, 40, 255]") {
  return R"(
settings:
  fogColor: )" + fogColor + R"(
  fogStart: 20
  fogEnd: 40
objects:
  - name: Eye
    tag: MainCamera
    components:
      - Camera: {fieldOfView: 60, backgroundColor: [57, 171, 255, 100]}
)" + objects;
}

struct Rgb {
  int r, g, b;
};

Rgb At(const Pixels& px, int x, int y) {
  const uint8_t* p = px.At(x, y);
  return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Show(Rgb c) { return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b); }

// Lit surfaces are their colour times one brightness: every channel shrinks by the same factor.
void ExpectShadeOf(Rgb seen, Rgb colour) {
  const double k = double(seen.r) / colour.r;
  EXPECT_GT(k, 0.55) << Show(seen);
  EXPECT_LE(k, 1.0) << Show(seen);
  EXPECT_NEAR(seen.g, colour.g * k, 4) << Show(seen);
  EXPECT_NEAR(seen.b, colour.b * k, 4) << Show(seen);
}

const Rgb kSky{57, 171, 255};

TEST(RenderTest, SkyInTheCornersAndACubeOfItsColourOverTheCentre) {
  bdtest::SceneTestContext s(Scene(R"(
  - name: Cube
    position: [0, 0, 3]
    components:
      - Renderer: {mesh: box, color: [230, 60, 20, 255]}
)"),
                           Offscreen());
  ASSERT_TRUE(s.ok());
  const Pixels px = s.Capture();
  ASSERT_EQ(px.width, kW);
  ASSERT_EQ(px.height, kH);
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}}) {
    EXPECT_EQ(Show(At(px, x, y)), Show(kSky)) << x << ", " << y;
  }
  ExpectShadeOf(At(px, kW / 2, kH / 2), {230, 60, 20});
  // One unit across at 2.5 units from the eye: about a fifth of the 320-pixel height (at 60 degrees).
  const int half = int(0.5 / (2.5 * 0.57735) * kH / 2);
  EXPECT_FALSE(Near(At(px, kW / 2, kH / 2 - half + 4), kSky, 10));
  EXPECT_TRUE(Near(At(px, kW / 2, kH / 2 - half - 6), kSky, 2));
}

TEST(RenderTest, HiddenRenderersAreNotDrawn) {
  // Side by side at z = 5 (the view is 1.6 units to either side there): a disabled renderer, an
  // inactive object, a child of an inactive parent, and one drawn for comparison. Behind the
  // camera, one more that must not show anywhere.
  bdtest::SceneTestContext s(Scene(R"(
  - name: Disabled
    position: [-1.2, 0, 5]
    scale: [0.5, 0.5, 0.5]
    components:
      - Renderer: {color: [230, 60, 20, 255], enabled: false}
  - name: Inactive
    position: [-0.4, 0, 5]
    scale: [0.5, 0.5, 0.5]
    active: false
    components:
      - Renderer: {color: [230, 60, 20, 255]}
  - name: Parent
    active: false
    children:
      - name: Child
        position: [0.4, 0, 5]
        scale: [0.5, 0.5, 0.5]
        components:
          - Renderer: {color: [230, 60, 20, 255]}
  - name: Shown
    position: [1.2, 0, 5]
    scale: [0.5, 0.5, 0.5]
    components:
      - Renderer: {color: [230, 60, 20, 255]}
  - name: Behind
    position: [0, 0, -3]
    scale: [20, 20, 1]
    components:
      - Renderer: {color: [230, 60, 20, 255]}
)"),
                           Offscreen());
  ASSERT_TRUE(s.ok());
  const Pixels px = s.Capture();
  auto column = [](float x) { return int(kW / 2 + x / 1.624f * (kW / 2)); };
  EXPECT_EQ(Show(At(px, column(-1.2f), kH / 2)), Show(kSky)) << "disabled renderer";
  EXPECT_EQ(Show(At(px, column(-0.4f), kH / 2)), Show(kSky)) << "inactive object";
  EXPECT_EQ(Show(At(px, column(0.4f), kH / 2)), Show(kSky)) << "inactive parent";
  ExpectShadeOf(At(px, column(1.2f), kH / 2), {230, 60, 20});
}

TEST(RenderTest, ColourChangesAtRunTimeShowAndDisablingHides) {
  bdtest::SceneTestContext s(Scene(R"(
  - name: Cube
    position: [0, 0, 3]
    components:
      - Renderer: {color: [230, 60, 20, 255]}
)"),
                           Offscreen());
  ASSERT_TRUE(s.ok());
  Renderer& r = s.Object("Cube").Get<Renderer>();
  r.material().SetColor("_Color", Rgba::FromBytes(20, 200, 90, 255));
  ExpectShadeOf(At(s.Capture(), kW / 2, kH / 2), {20, 200, 90});
  r.SetEnabled(false);
  EXPECT_EQ(Show(At(s.Capture(), kW / 2, kH / 2)), Show(kSky));
}

TEST(RenderTest, FarObjectsFadeIntoTheFogColour) {
  bdtest::SceneTestContext s(Scene(R"(
  - name: Near
    position: [-1, 0, 12]
    scale: [2, 2, 2]
    components:
      - Renderer: {color: [255, 255, 255, 255]}
  - name: Far
    position: [8, 0, 60]
    scale: [10, 10, 1]
    components:
      - Renderer: {color: [255, 255, 255, 255]}
)"),
                           Offscreen());
  ASSERT_TRUE(s.ok());
  const Pixels px = s.Capture();
  // Near: white, lit. Far: beyond the fog's end, wholly fog.
  const Rgb nearPx = At(px, kW / 2 - 23, kH / 2);
  EXPECT_EQ(nearPx.r, nearPx.g);
  EXPECT_GT(nearPx.r, 150);
  EXPECT_TRUE(Near(At(px, kW / 2 + 40, kH / 2), {200, 120, 40}, 2)) << Show(At(px, kW / 2 + 40, kH / 2));
}

TEST(RenderTest, AFloorCentredNearTheEyeFadesIntoTheFogAlongItsLength) {
  // Centred 19 units ahead (nearer than the fog's start at 20), reaching from 2 behind the eye to
  // 40 (the fog's end): its far part is fogged though its centre is not, its near part keeps its
  // own colour.
  bdtest::SceneTestContext s(Scene(R"(
  - name: Floor
    position: [0, -1, 19]
    scale: [4, 0.2, 42]
    components:
      - Renderer: {color: [255, 255, 255, 255]}
)"),
                           Offscreen());
  ASSERT_TRUE(s.ok());
  const Pixels px = s.Capture();
  const Rgb nearPx = At(px, kW / 2, kH / 2 + 40);  // about 6 units ahead
  EXPECT_NEAR(nearPx.r, nearPx.b, 2) << Show(nearPx);
  EXPECT_GT(nearPx.r, 150) << Show(nearPx);
  const Rgb farPx = At(px, kW / 2, kH / 2 + 8);  // about 31 units ahead: more fog than not
  EXPECT_LT(farPx.b + 60, farPx.r) << Show(farPx);
}

// Objects whose centre lies outside the view volume, or past the fog's end, but which reach into
// what the camera sees: they must not be left out as hidden.
struct ReachingIn {
  const char* what;
  const char* fogColor;
  const char* object;
  int dx, dy;  ///< a pixel it covers, from the centre of the view
};

void PrintTo(const ReachingIn& c, std::ostream* os) { *os << c.what; }

class ReachingInTest : public testing::TestWithParam<ReachingIn> {};

TEST_P(ReachingInTest, IsDrawn) {
  const ReachingIn& c = GetParam();
  bdtest::SceneTestContext s(Scene(std::string("  - name: Long\n") + c.object, c.fogColor), Offscreen());
  ASSERT_TRUE(s.ok());
  const Rgb seen = At(s.Capture(), kW / 2 + c.dx, kH / 2 + c.dy);
  EXPECT_FALSE(Near(seen, kSky, 12)) << c.what << ": " << Show(seen);
}

const ReachingIn kReachingIn[] = {
    {"centre far to the right", "[200, 120, 40, 255]",
     "    position: [20, 0, 5]\n    scale: [40, 0.5, 0.5]\n    components: [{Renderer: {color: [230, 60, 20, 255]}}]\n",
     0, 0},
    {"centre far above", "[200, 120, 40, 255]",
     "    position: [0, 15, 5]\n    scale: [0.5, 32, 0.5]\n    components: [{Renderer: {color: [230, 60, 20, 255]}}]\n",
     0, 0},
    {"centre behind the camera", "[200, 120, 40, 255]",
     "    position: [0.6, 0, -10]\n    scale: [0.5, 0.5, 40]\n    components: [{Renderer: {color: [230, 60, 20, 255]}}]\n",
     55, 0},
    {"turned, long side across the view", "[200, 120, 40, 255]",
     "    position: [20, 0, 5]\n    rotation: [0, 90, 0]\n    scale: [0.5, 0.5, 40]\n"
     "    components: [{Renderer: {mesh: cylinder, color: [230, 60, 20, 255]}}]\n",
     0, 0},
    {"centre past the fog's end in a sky-coloured fog", "[57, 171, 255, 255]",
     "    position: [0, -1, 60]\n    scale: [1, 0.5, 60]\n    components: [{Renderer: {color: [255, 255, 255, 255]}}]\n",
     0, 9},
};

INSTANTIATE_TEST_SUITE_P(Culling, ReachingInTest, testing::ValuesIn(kReachingIn), bdtest::NameFromWhat());

TEST(RenderTest, TextureOffsetScrollsTheStripes) {
  // A plane across the whole view, 8 stripe bands over its width.
  bdtest::SceneTestContext s(Scene(R"(
  - name: Belt
    position: [0, 0, 2]
    rotation: [-90, 0, 0]
    scale: [8, 1, 8]
    components:
      - Renderer: {mesh: plane, texture: stripes, color: [255, 255, 255, 255]}
)"),
                           Offscreen());
  ASSERT_TRUE(s.ok());
  Renderer& r = s.Object("Belt").Get<Renderer>();
  // Sample inside a band, away from its edges.
  const int before = At(s.Capture(), kW / 2 + 6, kH / 2).r;
  r.material().SetTextureOffset("_MainTex", {1.0f / 8, 0});  // one band along
  const int after = At(s.Capture(), kW / 2 + 6, kH / 2).r;
  EXPECT_GT(std::abs(before - after), 25) << before << " vs " << after;
  r.material().SetTextureOffset("_MainTex", {2.0f / 8, 0});  // two bands: the same look again
  EXPECT_NEAR(At(s.Capture(), kW / 2 + 6, kH / 2).r, before, 2);
}

TEST(RenderTest, LabelShowsItsFaceInsideTheGlyphsAndItsOutlineAroundThem) {
  bdtest::SceneTestContext s(Scene(R"(
  - name: Canvas
    children:
      - name: Big
        components:
          - Label: {text: "I", size: 900, faceColor: [0, 255, 0, 255], outlineColor: [255, 0, 0, 255]}
)"),
                           Offscreen());
  ASSERT_TRUE(s.ok());
  const Pixels px = s.Capture();
  // Along the middle row, from the left edge: sky, then outline, then face, then outline, then sky.
  std::string runs;
  for (int x = 0; x < kW; ++x) {
    const Rgb c = At(px, x, kH / 2);
    const char k = Near(c, kSky, 8) ? 's' : Near(c, {0, 255, 0}, 40) ? 'F' : Near(c, {255, 0, 0}, 40) ? 'o' : '?';
    if (k != '?' && (runs.empty() || runs.back() != k)) runs += k;
  }
  EXPECT_EQ(runs, "soFos");
  EXPECT_TRUE(Near(At(px, kW / 2, kH / 2), {0, 255, 0}, 10)) << Show(At(px, kW / 2, kH / 2));
}

TEST(RenderTest, CanvasPanelsButtonsAndTheSliderFill) {
  bdtest::SceneTestContext s(Scene(R"(
  - name: Canvas
    children:
      - name: Bar
        position: [0, 600, 0]
        components:
          - Slider: {size: [800, 120], value: 0.5, backgroundColor: [0, 0, 0, 255], fillColor: [255, 255, 0, 255]}
      - name: Panel
        position: [0, -600, 0]
        components:
          - Image: {size: [800, 400], color: [255, 0, 255, 255]}
        children:
          - name: Press
            components:
              - Button: {size: [200, 200], color: [0, 0, 255, 255], pressedColor: [0, 255, 255, 255]}
)"),
                           Offscreen());
  ASSERT_TRUE(s.ok());
  // Canvas to pixels: 180 / 1080 = 1/6.
  auto at = [&](float cx, float cy) { return At(s.Capture(), int(kW / 2 + cx / 6), int(kH / 2 - cy / 6)); };
  EXPECT_EQ(Show(at(-300, 600)), "255 255 0") << "filled half";
  EXPECT_EQ(Show(at(300, 600)), "0 0 0") << "empty half";
  EXPECT_EQ(Show(at(-300, -600)), "255 0 255") << "panel";
  EXPECT_EQ(Show(at(0, -600)), "0 0 255") << "button over its panel";
  s.Object("Canvas/Panel/Press").Get<Button>().SetPressed(true);
  EXPECT_EQ(Show(at(0, -600)), "0 255 255") << "pressed";
}

// Solid shapes, see-through ones and labels are drawn by different means, yet each still lies
// over what came before it on the canvas, and a see-through one still shows what is under it.
TEST(RenderTest, CanvasShapesAndLabelsKeepTheirOrderWhateverDrawsThem) {
  bdtest::SceneTestContext s(Scene(R"(
  - name: Canvas
    children:
      - {name: Back, components: [{Image: {size: [900, 1500], color: [255, 0, 0, 255]}}]}
      - {name: Word, components: [{Label: {text: "I", size: 900, faceColor: [255, 255, 255, 255], outlineColor: [0, 0, 0, 255]}}]}
      - {name: Veil, position: [300, -500, 0], components: [{Image: {size: [240, 240], color: [0, 0, 255, 128]}}]}
      - {name: Over, position: [0, 150, 0], components: [{Image: {size: [120, 120], color: [0, 255, 0, 255]}}]}
      - {name: Under, position: [0, -150, 0], components: [{Image: {size: [120, 120], color: [255, 255, 0, 200]}}]}
)"),
                           Offscreen());
  ASSERT_TRUE(s.ok());
  const Pixels px = s.Capture();
  auto at = [&](float cx, float cy) { return At(px, int(kW / 2 + cx / 6), int(kH / 2 - cy / 6)); };
  EXPECT_EQ(Show(at(-300, 300)), "255 0 0") << "the solid panel";
  EXPECT_TRUE(Near(at(0, 0), {255, 255, 255}, 10)) << "the label over the panel: " << Show(at(0, 0));
  EXPECT_TRUE(Near(at(300, -500), {127, 0, 128}, 2)) << "the veil over the panel: " << Show(at(300, -500));
  EXPECT_EQ(Show(at(0, 150)), "0 255 0") << "a solid shape over the label";
  EXPECT_TRUE(Near(at(0, -150), {255, 255, 55}, 2)) << "a see-through one over the label: " << Show(at(0, -150));
}

}  // namespace
}  // namespace bd
