// Hostile scene files: each is refused with one line "file:line:col: message", never followed
// into a crash, a hang or a game that plays nothing.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "support/HeadlessGame.h"

namespace bd {
namespace {

class SceneLoaderLimitsTest : public ::testing::Test {
 protected:
  // The classes must be registered before any load, since component names such as CubeRandomFull
  // are looked up in this registry.
  void SetUp() override { RegisterAllClasses(registry); }
  // "bad.yaml" is only a label for messages here; the text comes from the string, and the name
  // appears as the file in each error.
  SceneLoadResult Load(const std::string& yaml) { return SceneLoader(registry).LoadString(yaml, "bad.yaml"); }
  SceneRegistry registry;
};

// An alias bomb: each level lists the one before nine times, 9^9 values once expanded.
std::string AliasBomb() {
  // A valid object comes first and the bomb sits under a key of its own, so the number of values
  // is what gets the scene refused.
  std::string y = "objects:\n  - name: A\n    components:\n      - Label: {text: x}\nsettings: {}\nbomb:\n";
  y += "  a0: &a0 [x, x, x, x, x, x, x, x, x]\n";
  // Each round multiplies by nine: a0 holds 9 scalars, a1 stands for 81, a4 for 59049 and a5 for
  // 531441. The limit of 100000 is thus passed well before a9, from a text of only ten short
  // lines.
  for (int i = 1; i <= 9; ++i) {
    y += "  a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int j = 0; j < 9; ++j) y += std::string(j ? ", " : "") + "*a" + std::to_string(i - 1);
    y += "]\n";
  }
  return y;
}

TEST_F(SceneLoaderLimitsTest, HostileFilesAreRefusedOnOneLineAtTheirPlace) {
  // `message` need only occur somewhere in the first error. Where it includes a position, the
  // column is that of the offending item: in the CubeRandomFull line the key begins in column 9
  // and the number 100000 in column 40, hence "4:40". The nesting and expansion messages are given
  // without one, and for them only the "bad.yaml:" prefix is checked.
  const struct {
    const char* what;
    std::string yaml;
    const char* message;
  } cases[] = {
      {"an alias inside its own anchor (a map)", "objects:\n  - &a {name: A, children: [*a]}\n",
       "the scene nests more than 64 levels deep (an alias inside its own anchor?)"},
      {"an alias inside its own anchor (a list)", "objects: &l [*l]\n",
       "the scene nests more than 64 levels deep (an alias inside its own anchor?)"},
      {"an alias bomb", AliasBomb(), "the scene expands to more than 100000 values (aliases that repeat each other?)"},
      {"a template name with '/'", "templates:\n  Seg/One:\n    components: []\n",
       "bad.yaml:2:3: a template name is a plain name, without '/': \"Seg/One\""},
      {"a count of 100000 cubes",
       "objects:\n  - name: R\n    components:\n      - CubeRandomFull: {numberOfCube: 100000}\n",
       "bad.yaml:4:40: CubeRandomFull.numberOfCube: 100000 is more than 1000, the most objects one spawner may "
       "make (more would stall the level's start)"},
      {"a count of 2147483647 balls",
       "objects:\n  - name: R\n    components:\n      - randombille: {numberOfBilles: 2147483647}\n",
       "bad.yaml:4:39: randombille.numberOfBilles: 2147483647 is more than 1000, the most objects one spawner "
       "may make (more would stall the level's start)"},
      {"an include of a device", "include: [/dev/zero]\n",
       "bad.yaml:1:11: cannot include: \"/dev/zero\" is not a regular file"},
      {"an include of a directory", "include: [/tmp]\n",
       "bad.yaml:1:11: cannot include: \"/tmp\" is a directory, not a scene file"},
      {"a name with a line break", "objects:\n  - name: \"A\\nB\"\n    components:\n      - \"Nope\\nNope\": {}\n",
       "bad.yaml:4:9: unknown behaviour \"Nope\\nNope\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SceneLoadResult r = Load(c.yaml);
    ASSERT_FALSE(r.ok());
    // Must stop the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(r.errors.empty());
    const std::string& first = r.errors.front();
    EXPECT_NE(first.find(c.message), std::string::npos) << first;
    EXPECT_TRUE(first.starts_with("bad.yaml:")) << first;
    // Covers all errors, not just the first. The name with a line break is the case that tests it:
    // the break has to be printed as a backslash and an n.
    for (const std::string& e : r.errors) EXPECT_EQ(e.find('\n'), std::string::npos) << e;
  }
}

TEST_F(SceneLoaderLimitsTest, CountsUpToTheLimitStillLoad) {
  // 1000 is the limit itself and has to be accepted; the cases above cover values beyond it.
  const SceneLoadResult r =
      Load("objects:\n  - name: R\n    components:\n      - randombille: {numberOfBilles: 1000}\n");
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
}

TEST_F(SceneLoaderLimitsTest, AFileTooLargeOrNotAFileIsRefusedByName) {
  bdtest::TempDir dir;
  const std::string big = dir.File("big.yaml");
  // The comma expression creates an empty file and then yields its name, which resize_file grows
  // to one byte over the limit: 1048576 + 1 = 1048577, the number in the message below.
  std::filesystem::resize_file((std::ofstream(big), big), uintmax_t(SceneLoader::kMaxFileBytes) + 1);
  const SceneLoadResult r = SceneLoader(registry).LoadFile(big);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], big + ":1:1: \"" + big + "\" is 1048577 bytes; a scene file is at most 1048576");
  // A directory is reported in the same form as an oversized file, with its own path as the place
  // and 1:1 as the position.
  const SceneLoadResult d = SceneLoader(registry).LoadFile(dir.path());
  ASSERT_EQ(d.errors.size(), 1u);
  EXPECT_EQ(d.errors[0], dir.path() + ":1:1: \"" + dir.path() + "\" is a directory, not a scene file");
}

// The game itself: a directory as --scene used to play an empty game, exit 0 and create the data
// directory; every hostile scene now stops it with exit 2 before anything is written.
TEST(SceneRefusalTest, TheGameRefusesHostileScenesWithExitTwoAndWritesNothing) {
  bdtest::TempDir dir;
  std::ofstream(dir.File("bomb.yaml")) << AliasBomb();
  std::ofstream(dir.File("self.yaml")) << "objects: &l [*l]\n";
  std::ofstream(dir.File("zero.yaml")) << "include: [/dev/zero]\n";
  std::filesystem::create_directory(dir.File("scenedir"));
  for (const char* scene : {"scenedir", "bomb.yaml", "self.yaml", "zero.yaml"}) {
    SCOPED_TRACE(scene);
    // All four runs share this path, and nothing creates it beforehand, so its existence after a
    // run means that the game wrote there.
    const std::string data = dir.File("data");
    // The shell truncates err.txt on each run, so the line read below belongs to the current
    // scene.
    const std::string cmd = std::string(BURROWDASH_BINARY) + " --headless --seconds 1 --data-dir " + data +
                            " --scene " + dir.File(scene) + " 2>" + dir.File("err.txt");
    const int status = std::system(cmd.c_str());
    // WEXITSTATUS has a meaning only when the process ended by exiting, so this is required before
    // the code is compared.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_FALSE(std::filesystem::exists(data)) << "nothing is written";
    std::ifstream err(dir.File("err.txt"));
    std::string first;
    std::getline(err, first);
    // The message has to begin with the path as given on the command line, even for zero.yaml,
    // where the trouble lies in an included device.
    EXPECT_TRUE(first.starts_with(dir.File(scene) + ":")) << first;
  }
}

}  // namespace
}  // namespace bd
