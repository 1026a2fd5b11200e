#include "platform/ui/UiShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/SceneTestContext.h"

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
  bdtest::SceneTestContext scene(bdtest::EngineOnly());
  scene.Load(R"(
objects:
  - name: Canvas
    children:
      - {name: Icon, components: [{Image: {shape: star}}]}
      - {name: Play, components: [{Button: {shape: hexagon}}]}
      - {name: Gear, components: [{Image: {shape: gear}}]}
)");
  EXPECT_TRUE(log.ContainsPrefix("Image on Canvas/Icon: no shape \"star\" (rect, round,"));
  EXPECT_TRUE(log.ContainsPrefix("Button on Canvas/Play: no shape \"hexagon\""));
  EXPECT_EQ(scene.Object("Canvas/Icon").Get<Image>().shape, "rect");
  EXPECT_EQ(scene.Object("Canvas/Play").Get<Button>().shape, "rect");
  EXPECT_EQ(scene.Object("Canvas/Gear").Get<Image>().shape, "gear");
}

}  // namespace
}  // namespace bd

namespace bd {
namespace {

// On a screen taller than 9:16 the anchored object follows its edge, less the margin; on 9:16 or
// wider screens it stays where the scene put it. Children move with it.
TEST(CanvasAnchorTest, FollowsTheEdgeOfTallScreensOnly) {
  struct Case {
    int width, height;
    float bottomY, topY;
  };
  // 1080 x 2400: the canvas shows 2400 units tall, 240 beyond each reference edge; less the
  // margin of 90, the objects move by 150. 1440 x 3200 is scaled by 4/3: the same 240.
  const Case cases[] = {{1080, 1920, -700, 700}, {540, 960, -700, 700}, {1920, 1080, -700, 700},
                        {1080, 2400, -850, 850}, {1440, 3200, -850, 850}, {1080, 2040, -700, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    bdtest::SceneTestContext scene(bdtest::EngineOnly());
    scene.engine().screen() = {c.width, c.height};
    scene.Load(R"(
objects:
  - name: Canvas
    children:
      - name: Low
        position: [100, -700, 0]
        components: [{CanvasAnchor: {}}]
        children:
          - {name: Part, position: [0, 50, 0], components: [{Image: {}}]}
      - name: High
        position: [0, 700, 0]
        components: [{CanvasAnchor: {edge: top}}]
)");
    scene.engine().RunFrames(1);
    EXPECT_FLOAT_EQ(scene.Object("Canvas/Low").position().y, c.bottomY);
    EXPECT_FLOAT_EQ(scene.Object("Canvas/Low").position().x, 100);
    EXPECT_FLOAT_EQ(scene.Object("Canvas/Low/Part").position().y, c.bottomY + 50);
    EXPECT_FLOAT_EQ(scene.Object("Canvas/High").position().y, c.topY);
  }
}

TEST(CanvasAnchorTest, AWrongEdgeIsLoggedAndTakenAsTheBottom) {
  LogCapture log;
  bdtest::SceneTestContext scene(bdtest::EngineOnly());
  scene.engine().screen() = {1080, 2400};
  scene.Load(R"(
objects:
  - {name: Bar, position: [0, -700, 0], components: [{CanvasAnchor: {edge: left}}]}
)");
  scene.engine().RunFrames(1);
  EXPECT_TRUE(log.ContainsPrefix("CanvasAnchor on Bar: no edge \"left\" (bottom or top); kept at bottom"));
  EXPECT_FLOAT_EQ(scene.Object("Bar").position().y, -850);
}

}  // namespace
}  // namespace bd
