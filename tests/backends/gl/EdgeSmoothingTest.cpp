// Smoothed edges as drawn: a dark box turned on the sky has pixels between its colour and the
// sky's along its outline when edges are smoothed (multisampling or the outline fringe), and none
// when nothing smooths them; away from the outline every pixel keeps its colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/render/Renderer.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

const char* kTurnedBox = R"(
objects:
  - name: Eye
    tag: MainCamera
    components:
      - Camera: {fieldOfView: 60, backgroundColor: [57, 171, 255, 255]}
  - {name: Box, position: [0, 0, 4], rotation: [0, 0, 20], components: [{Renderer: {color: [40, 40, 40, 255]}}]}
)";

/// Sets an environment variable for the scope, putting back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct Counts {
  int sky = 0, box = 0, between = 0;
};

Counts Count(const Pixels& px) {
  Counts c;
  int boxR = -1;
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      const uint8_t* p = px.At(x, y);
      if (p[0] == 57 && p[1] == 171 && p[2] == 255) {
        ++c.sky;
      } else if (p[0] == p[1] && p[1] == p[2] && (boxR < 0 || p[0] == boxR) && p[0] < 40) {
        boxR = p[0];  // the lit face: one grey, darker than the colour
        ++c.box;
      } else {
        ++c.between;
      }
    }
  }
  return c;
}

TEST(EdgeSmoothingTest, OnlyTheOutlineBlendsAndOnlyWhenSmoothed) {
  struct Case {
    const char* what;
    const char* msaa;
    const char* edgeAa;
    bool blends;
  };
  const Case cases[] = {
      {"nothing smooths", "0", "0", false},
      {"four samples", "4", nullptr, true},
      {"the outline fringe", "0", "1", true},
  };
  for (const Case& c : cases) {
    const ScopedEnv msaa("BURROWDASH_MSAA", c.msaa), edge("BURROWDASH_EDGE_AA", c.edgeAa);
    bdtest::SceneTestContext s(kTurnedBox,
                               bdtest::EngineOnly({.offscreenGl = true, .screenWidth = 180, .screenHeight = 320}));
    ASSERT_TRUE(s.ok()) << c.what;
    s.Frames(1);
    const Counts n = Count(s.Capture());
    EXPECT_GT(n.box, 2000) << c.what;
    EXPECT_GT(n.sky, 20000) << c.what;
    if (c.blends) {
      // The box's outline is about 4 x 100 pixels long; most of it is softened, and nothing far
      // from it changed.
      EXPECT_GT(n.between, 150) << c.what;
      EXPECT_LT(n.between, 1500) << c.what;
    } else {
      EXPECT_EQ(n.between, 0) << c.what;
    }
  }
}

// Whatever an earlier frame drew must never hide what this one draws behind where it stood,
// however edges are smoothed (each way keeps depth and colour of its own between frames).
TEST(EdgeSmoothingTest, WhatEarlierFramesDrewNeverHidesThisFrame) {
  const char* scene = R"(
objects:
  - name: Eye
    tag: MainCamera
    components:
      - Camera: {fieldOfView: 60, backgroundColor: [57, 171, 255, 255]}
  - {name: Near, position: [0, 0, 4], components: [{Renderer: {color: [255, 255, 255, 255]}}]}
  - {name: Far, position: [0, 0, 12], scale: [8, 8, 1], components: [{Renderer: {color: [230, 60, 20, 255]}}]}
)";
  const struct {
    const char* what;
    const char* msaa;
    const char* edgeAa;
  } cases[] = {{"nothing smooths", "0", "0"}, {"four samples", "4", nullptr}, {"the outline fringe", "0", "1"}};
  for (const auto& c : cases) {
    const ScopedEnv msaa("BURROWDASH_MSAA", c.msaa), edge("BURROWDASH_EDGE_AA", c.edgeAa);
    bdtest::SceneTestContext s(scene, bdtest::EngineOnly({.offscreenGl = true, .screenWidth = 180, .screenHeight = 320}));
    ASSERT_TRUE(s.ok()) << c.what;
    bd::Renderer& nearBox = s.Object("Near").Get<bd::Renderer>();
    // Three frames of each, so both of two frames that take turns are seen after each change.
    for (int round = 0; round < 2; ++round) {
      for (bool shown : {true, false}) {
        nearBox.SetEnabled(shown);
        for (int frame = 0; frame < 3; ++frame) {
          const bd::Pixels picture = s.Capture();
          const uint8_t* p = picture.At(90, 160);
          const std::string seen = std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
          if (shown) {
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[0] > 150) << c.what << ", the near box: " << seen;
          } else {
            EXPECT_TRUE(p[0] > 120 && p[1] < 60 && p[2] < 30) << c.what << ", the far one: " << seen;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace bd
