/*
 * Checks how a 1080 x 1920 canvas, with its origin in the centre and y up, is scaled evenly to fit
 * screens of several shapes. Each case pairs a screen with the scale and corner position expected
 * of it, and the one test body maps points to the screen and back.
 */
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/CaseName.h"

namespace bd {
namespace {

struct CanvasCase {
  const char* what;
  Screen screen;
  float scale;
  Vec2 topLeftCorner;  // where canvas (-540, 960) lands
};

void PrintTo(const CanvasCase& c, std::ostream* os) { *os << c.what; }

class CanvasMapTest : public testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasMapTest, FitsTheReferenceCanvasCentredOnTheScreen) {
  const CanvasCase& c = GetParam();
  const CanvasMap map(c.screen);
  EXPECT_FLOAT_EQ(map.scale(), c.scale);
  const Vec2 centre = map.ToScreen({0, 0});
  EXPECT_FLOAT_EQ(centre.x, c.screen.width / 2.0f);
  EXPECT_FLOAT_EQ(centre.y, c.screen.height / 2.0f);
  const Vec2 corner = map.ToScreen({-540, 960});
  // An absolute tolerance, since many expected coordinates are 0, where EXPECT_FLOAT_EQ leaves
  // almost no room for rounding.
  EXPECT_NEAR(corner.x, c.topLeftCorner.x, 1e-3);
  EXPECT_NEAR(corner.y, c.topLeftCorner.y, 1e-3);
  // Round trip of an off-centre point, y up on the canvas and down on the screen.
  const Vec2 back = map.ToCanvas(map.ToScreen({123, -456}));
  EXPECT_NEAR(back.x, 123, 1e-3);
  EXPECT_NEAR(back.y, -456, 1e-3);
  EXPECT_GT(map.ToScreen({0, 100}).y, map.ToScreen({0, 200}).y);
}

// The scale is the smaller of width / 1080 and height / 1920. Landscape: min(1.78, 0.5625) =
// 0.5625, so the left edge lands 540 * 0.5625 = 303.75 pixels left of the middle, at 656.25.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasMapTest,
    testing::Values(CanvasCase{"the reference phone", {1080, 1920}, 1.0f, {0, 0}},
                    CanvasCase{"the default window", {540, 960}, 0.5f, {0, 0}},
                    CanvasCase{"square, the height fits", {1000, 1000}, 1000.0f / 1920, {500 - 540 * 1000.0f / 1920, 0}},
                    CanvasCase{"a taller phone, room above and below", {1080, 2400}, 1.0f, {0, 240}},
                    CanvasCase{"landscape", {1920, 1080}, 0.5625f, {960 - 540 * 0.5625f, 0}}),
    bdtest::NameFromWhat());

}  // namespace
}  // namespace bd
