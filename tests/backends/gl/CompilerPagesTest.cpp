// The shader compiler's code pages: which ranges of a process's map are let go (only the
// compiler library's never-written code), and drawing goes on right after they are let go, a
// state never drawn before included (its compile reads the code back in).
#include <gtest/gtest.h>

#include <string>

#include "backends/gl/CompilerPages.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

TEST(CompilerPagesTest, OnlyTheLibrarysExecutableFileRangesAreTaken) {
  const std::string maps =
      "7f0000000000-7f0000100000 r--p 00000000 08:01 42   /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1\n"
      "7f0000100000-7f0002f00000 r-xp 00100000 08:01 42   /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1\n"
      "7f0002f00000-7f0003000000 rw-p 02f00000 08:01 42   /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1\n"
      "7f0004000000-7f0004800000 r-xp 00000000 08:01 43   /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so\n"
      "7f0005000000-7f0005100000 r-xp 00000000 08:01 44   /opt/libLLVM-tools/libother.so\n"
      "7f0006000000-7f0006100000 r-xp 00000000 00:00 0\n"
      "7f0007000000-7f0007200000 rwxp 00000000 08:01 45   /usr/lib/libLLVM.so.17\n"
      "7f0008000000-7f0008400000 r-xp 00000000 08:01 46   /usr/lib/libLLVM.so.17\n"
      "not a line of a map\n";
  CompilerPages pages;
  pages.Find(maps);
  ASSERT_EQ(pages.ranges().size(), 2u);
  EXPECT_EQ(pages.ranges()[0].first, 0x7f0000100000u);
  EXPECT_EQ(pages.ranges()[0].second, 0x7f0002f00000u);
  EXPECT_EQ(pages.ranges()[1].first, 0x7f0008000000u);
  EXPECT_EQ(pages.ranges()[1].second, 0x7f0008400000u);

  // Nothing to let go: a frame's check does nothing.
  CompilerPages none;
  none.Find("7f0004000000-7f0004800000 r-xp 00000000 08:01 43   /usr/lib/dri/swrast_dri.so\n");
  EXPECT_TRUE(none.ranges().empty());
  EXPECT_FALSE(none.AfterFrame());
  EXPECT_EQ(none.releases(), 0u);
}

TEST(CompilerPagesTest, DrawingGoesOnAfterTheCompilersPagesAreLetGo) {
  const auto options = bdtest::EngineOnly({.offscreenGl = true, .screenWidth = 120, .screenHeight = 200});
  const std::string camera = R"(
objects:
  - name: Eye
    tag: MainCamera
    components:
      - Camera: {fieldOfView: 60, backgroundColor: [57, 171, 255, 255]}
)";
  {
    bdtest::SceneTestContext s(camera + "  - {name: Box, position: [0, 0, 3], components: [{Renderer: {color: [230, 60, 20, 255]}}]}\n",
                               options);
    ASSERT_TRUE(s.ok());
    s.Capture();
  }
  CompilerPages pages;
  pages.FindInProcess();
  pages.Release();
  // Blended and textured meshes: states the first scene never drew, compiled after the release.
  bdtest::SceneTestContext s(camera + R"(
  - {name: Glass, position: [0, 0, 3], components: [{Renderer: {color: [255, 255, 255, 128]}}]}
  - {name: Floor, position: [0, -1, 4], scale: [4, 1, 4], components: [{Renderer: {mesh: plane, texture: checker, color: [200, 40, 40, 255]}}]}
)",
                             options);
  ASSERT_TRUE(s.ok());
  const Pixels px = s.Capture();
  const uint8_t* glass = px.At(60, 100);
  // Half a lit white over the sky: each channel is half the sky's plus the same grey.
  const double grey = glass[0] - 57 / 2.0;
  EXPECT_GT(grey, 80);
  EXPECT_NEAR(glass[1] - 171 / 2.0, grey, 3);
  EXPECT_NEAR(glass[2] - 255 / 2.0, grey, 3);
  const uint8_t* floor = px.At(60, 160);
  EXPECT_GT(floor[0], 2 * floor[1]) << "the red checker floor below the glass";
  EXPECT_NE(floor[2], 255);
}

}  // namespace
}  // namespace bd
