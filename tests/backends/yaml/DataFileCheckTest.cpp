// The file names a scene gives for what the game writes: refused at load unless they stay inside
// the data folder, so that no scene, shipped or planted, replaces a file of the user's.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "progress/SaveSystem.h"
#include "support/DriverScript.h"
#include "support/SceneTestContext.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string SceneWithDataPath(const std::string& quoted) {
  return "objects:\n"
         "  - name: Level\n"
         "    components:\n"
         "      - SaveSystem: {DATA_PATH: " +
         quoted + "}\n";
}

TEST(DataFileCheckTest, ANameOutsideTheDataFolderIsALoadErrorAtItsPlace) {
  const struct {
    const char* quoted;
    const char* problem;  // "" for a name that loads
  } cases[] = {
      {"\"/Burrowdash.dat\"", ""},
      {"\"/saves/slot1.dat\"", ""},
      {"\"/../../../.bashrc\"", "has a \"..\" part; it must stay inside the data folder"},
      {"\"/saves/../../x\"", "has a \"..\" part"},
      {"\"/./Burrowdash.dat\"", "has a \".\" part"},
      {"\"//etc/passwd\"", "is an absolute path"},
      {"\"Burrowdash.dat\"", "must start with '/'"},
      {"\"\"", "is empty"},
      {"\"/saves/\"", "has an empty part"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    const std::vector<std::string> errors = bdtest::LoadErrors(SceneWithDataPath(c.quoted));
    if (std::string(c.problem).empty()) {
      EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("test.yaml:4:33: SaveSystem.DATA_PATH ")) << errors[0];
    EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
  }
}

TEST(DataFileCheckTest, AHugeNameIsQuotedShort) {
  const std::vector<std::string> errors = bdtest::LoadErrors(SceneWithDataPath("\"/.." + std::string(5000, 'a') + "/../x\""));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_LT(errors[0].size(), 300u) << errors[0];
}

// As a player's machine runs it: the shipped scene with a planted name neither starts nor
// writes anything, inside the data folder or out of it.
TEST(DataFileCheckTest, APlantedSceneWritesNothingAndSaysWhere) {
  bdtest::TempDir tmp;
  const fs::path root = tmp.path();
  fs::copy(std::string(BURROWDASH_SOURCE_DIR) + "/assets/scenes", root / "scenes", fs::copy_options::recursive);
  fs::remove(root / "scenes" / ".level.yaml.bdcache");
  const fs::path level = root / "scenes" / "level.yaml";
  std::stringstream text;
  text << std::ifstream(level).rdbuf();
  std::string yaml = text.str();
  const std::string shipped = "      - SaveSystem:\n";
  const size_t at = yaml.find(shipped);
  ASSERT_NE(at, std::string::npos);
  const int line = int(std::count(yaml.begin(), yaml.begin() + long(at), '\n')) + 2;
  yaml.replace(at, shipped.size(), shipped + "          DATA_PATH: /../../../x\n");
  std::ofstream(level) << yaml;
  const fs::path data = root / "a" / "b" / "data";
  fs::create_directories(data);

  const bdtest::ProgramRun run = bdtest::RunBurrowdash("--headless --seed 3 --data-dir " + data.string() +
                                                       " --scene " + level.string() + " --seconds 0.1 2>&1");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find(level.string() + ":" + std::to_string(line) + ":22: SaveSystem.DATA_PATH \"/../../../x\""),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(fs::exists(root / "x"));
  EXPECT_FALSE(fs::exists(root / "a" / "x"));
  EXPECT_FALSE(fs::exists(data / "Burrowdash.dat"));
}

// A name set after the load (a driver's `set`, a test) is never written either.
TEST(DataFileCheckTest, ANameSetLaterIsNotWritten) {
  bdtest::TempDir outside;
  bdtest::SceneTestContext game(SceneWithDataPath("\"/Burrowdash.dat\""));
  const std::string relative = fs::relative(outside.path(), game.dataDir.path()).string();
  game.Object("Level").Get<game::SaveSystem>().DATA_PATH = "/" + relative + "/x";
  game.Call("Level", "SaveData", 4);
  EXPECT_FALSE(fs::exists(outside.File("x")));
  EXPECT_TRUE(game.log.Contains("save: not written: DATA_PATH has a \"..\" part; it must stay inside the data folder"));
}

}  // namespace
