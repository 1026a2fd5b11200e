#include "platform/ui/UiShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/ScreenScene.h"

namespace bd {
namespace {

float Area(const std::vector<Vec2>& t) {
  float a = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    a += std::fabs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) - (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) / 2;
  }
  return a;
}

// Every shape stays inside its rectangle and fills a share of it that fits what it is; the
// share is of the rectangle's area (triangles that overlap count twice, which none do much).
TEST(UiShapeTest, ShapesFillTheirRectangle) {
  struct Case {
    const char* shape;
    float minShare, maxShare;
  };
  const Case cases[] = {
      {"rect", 1, 1},          {"round", 0.93f, 0.99f},   {"circle", 0.77f, 0.79f}, {"capsule", 0.85f, 0.97f},
      {"triangle", 0.5f, 0.5f}, {"frame", 0.1f, 0.3f},     {"diamond", 0.55f, 0.75f}, {"gear", 0.35f, 0.7f},
      {"lock", 0.45f, 0.75f},  {"kick", 0.35f, 0.65f},    {"cross", 0.3f, 0.55f},
  };
  const UiRect r{{100, -50}, {60, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    std::vector<Vec2> tris;
    ASSERT_TRUE(ShapeTriangles(c.shape, r, tris));
    ASSERT_FALSE(tris.empty());
    EXPECT_EQ(tris.size() % 3, 0u);
    for (const Vec2 p : tris) {
      EXPECT_LE(std::fabs(p.x - 100), 60.001f);
      EXPECT_LE(std::fabs(p.y + 50), 40.001f);
    }
    const float share = Area(tris) / (120 * 80);
    EXPECT_GE(share, c.minShare - 1e-4f);
    EXPECT_LE(share, c.maxShare + 1e-4f);
  }
  std::vector<Vec2> none;
  EXPECT_FALSE(ShapeTriangles("star", r, none));
  EXPECT_TRUE(none.empty());
}

TEST(UiShapeTest, AnUnknownShapeIsLoggedWithItsObjectAndDrawnAsARectangle) {
  LogCapture log;
  bdtest::ScreenScene scene(R"(
objects:
  - name: Canvas
    children:
      - {name: Icon, components: [{Image: {shape: star}}]}
      - {name: Play, components: [{Button: {shape: hexagon}}]}
      - {name: Gear, components: [{Image: {shape: gear}}]}
)");
  scene.Load();
  EXPECT_TRUE(log.ContainsPrefix("Image on Canvas/Icon: no shape \"star\" (rect, round,"));
  EXPECT_TRUE(log.ContainsPrefix("Button on Canvas/Play: no shape \"hexagon\""));
  EXPECT_EQ(scene.Object("Canvas/Icon").Get<Image>().shape, "rect");
  EXPECT_EQ(scene.Object("Canvas/Play").Get<Button>().shape, "rect");
  EXPECT_EQ(scene.Object("Canvas/Gear").Get<Image>().shape, "gear");
}

}  // namespace
}  // namespace bd
