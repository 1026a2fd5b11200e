// Between levels the flow reloads the scene from its description: the files are not read again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/scene/Scene.h"
#include "support/SceneTestContext.h"

namespace {

TEST(SceneReloadTest, AReloadBuildsTheSceneAgainWithoutReadingItsFiles) {
  bdtest::TempDir dir;
  std::ofstream(dir.File("main.yaml")) << "include: [part.yaml]\nobjects:\n  - {name: A}\n";
  std::ofstream(dir.File("part.yaml")) << "objects:\n  - {name: B, position: [0, 2, 0]}\n";
  bdtest::SceneTestContext s;
  s.LoadFile(dir.File("main.yaml"));
  s.Object("B").SetPosition({5, 5, 5});

  std::filesystem::remove(dir.File("main.yaml"));
  std::filesystem::remove(dir.File("part.yaml"));
  s.Reload();
  ASSERT_TRUE(s.Exists("A"));
  ASSERT_TRUE(s.Exists("B")) << "the included file's objects came back too";
  EXPECT_EQ(s.Object("B").position(), (bd::Vec3{0, 2, 0})) << "as the file describes them";
}

}  // namespace
