/*
 * Loads small YAML scenes through SceneLoader and compares the error strings, or the objects
 * described, with exact expectations. The fixture fills a registry with the game's classes before
 * a test runs, and a loader is then made over that registry for one load. Text scenes are loaded
 * from memory under a made-up file name; the include and shipped-level tests read real files.
 * Expected places are file:line:column counted from 1, so moving a character in a scene's text can
 * change its expected message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"

namespace bd {
namespace {

// The registry is new for each test. It has to be, because registering the same classes twice into
// one registry stops the program.
class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAllClasses(registry); }

  // Keeps only the errors and drops the description. The name level.yaml is just the prefix that
  // messages carry; no such file is opened.
  std::vector<std::string> Errors(const std::string& yaml) {
    return SceneLoader(registry).LoadString(yaml, "level.yaml").errors;
  }

  SceneRegistry registry;
};

struct BadScene {
  const char* what;
  const char* yaml;
  // Null where only the file and line are compared, as in the syntax case.
  const char* message;  // the whole first message, place included
};

// The column points at the part that is wrong: at the key for an unknown field (4:22 is the K of
// Kicklevel), at the value for a bad value (4:25 is the l of lots).
TEST_F(SceneLoaderTest, ReportsEachProblemWithFileLineAndColumn) {
  const BadScene cases[] = {
      {"unknown behaviour", "objects:\n  - name: A\n    components:\n      - Nope: {}\n",
       "level.yaml:4:9: unknown behaviour \"Nope\""},
      {"unknown field", "objects:\n  - name: GameStatus\n    components:\n      - GameStatus: {Kicklevel: 3}\n",
       "level.yaml:4:22: GameStatus has no field \"Kicklevel\""},
      {"wrong value type", "objects:\n  - name: A\n    components:\n      - ScoreDiams: {i: lots}\n",
       "level.yaml:4:25: ScoreDiams.i must be an integer"},
      {"unknown object reference",
       "objects:\n  - name: L\n    components:\n      - levelPlayer: {EndLevel2: Canvas/Nowhere}\n",
       "level.yaml:4:34: levelPlayer.EndLevel2: no object \"Canvas/Nowhere\""},
      {"vector of the wrong length", "objects:\n  - name: A\n    components:\n      - Label: {text: x}\n"
       "  - {name: B, position: [1, 2]}\n",
       "level.yaml:5:25: position must be a list of 3 numbers"},
      {"yaml syntax", "objects:\n  - name: [A\n", nullptr},
      {"unknown section", "object:\n  - name: A\n", "level.yaml:1:1: unknown section \"object\""},
      {"unknown object key", "objects:\n  - name: A\n    colour: red\n", "level.yaml:3:5: objects have no key \"colour\""},
      {"path ending with a slash",
       "objects:\n  - name: Canvas\n    children: [{name: Bar}]\n    components:\n      - Button: {target: \"Canvas/Bar/\"}\n",
       "level.yaml:5:26: Button.target: \"Canvas/Bar/\" is not an object path (it ends with '/')"},
      {"path with an empty name", "objects:\n  - name: A\n    components:\n      - RunStartWatch: {hide: [A, \"A//B\"]}\n",
       "level.yaml:4:35: RunStartWatch.hide: \"A//B\" is not an object path (it has an empty name between two '/')"},
      {"empty path", "objects:\n  - name: A\n    components:\n      - Button: {target: \"\"}\n",
       "level.yaml:4:26: Button.target: \"\" is not an object path (it is empty)"},
      {"machine parameter path",
       "objects:\n  - name: A\nmachines:\n  M:\n    states:\n      S:\n        actions:\n"
       "          - SetActive: {gameObject: \"/A\"}\n",
       "level.yaml:8:37: SetActive.gameObject: \"/A\" is not an object path (it starts with '/')"},
      {"machine variable path",
       "objects:\n  - name: A\nmachines:\n  M:\n    variables:\n      v: {object: \"A/\"}\n    states:\n      S:\n",
       "level.yaml:6:19: variable v: \"A/\" is not an object path (it ends with '/')"},
      {"number that is not finite", "objects:\n  - name: A\n    components:\n      - Label: {size: nan}\n",
       "level.yaml:4:23: Label.size must be a number"},
      {"colour out of range", "objects:\n  - name: A\n    components:\n      - Label: {faceColor: [300, 0, 0]}\n",
       "level.yaml:4:28: Label.faceColor must be a colour [r, g, b, a] of bytes 0..255 (each a whole number 0..255)"},
  };
  for (const BadScene& c : cases) {
    const auto errors = Errors(c.yaml);
    // Stops here on an empty list, since errors[0] below would read past its end.
    ASSERT_FALSE(errors.empty()) << c.what;
    if (c.message) {
      EXPECT_EQ(errors[0], c.message) << c.what;
    } else {
      EXPECT_TRUE(errors[0].starts_with("level.yaml:3:")) << c.what << ": " << errors[0];
    }
  }
}

// The loader must carry on after a bad component to the next one, and after a bad object to the
// next object.
TEST_F(SceneLoaderTest, ReportsEveryProblemNotJustTheFirst) {
  const auto errors = Errors(R"(objects:
  - name: A
    components:
      - Nope:
      - Label: {size: big}
  - name: B
    layer: 40
)");
  // Exactly three: a problem must not bring follow-on messages with it.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "level.yaml:4:9: unknown behaviour \"Nope\"");
  EXPECT_EQ(errors[1], "level.yaml:5:23: Label.size must be a number");
  EXPECT_EQ(errors[2], "level.yaml:7:12: layer must be 0..31");
}

// A path inside a template starts with the template's own name: Seg/Label finds the child Label of
// Seg, although no object of the scene uses Seg.
TEST_F(SceneLoaderTest, TemplateReferencesResolveInsideTheTemplateFirst) {
  const auto ok = SceneLoader(registry).LoadString(R"(
templates:
  Seg:
    components: [levelPlayer: {EndLevel2: Seg/Label}]
    children: [{name: Label}]
objects:
  - {name: Other}
)", "t.yaml");
  // The conditional keeps the failure message from indexing an empty error list.
  EXPECT_TRUE(ok.ok()) << (ok.errors.empty() ? "" : ok.errors[0]);
  // Here Seg has no child and the scene has no objects, so the name is found nowhere. The
  // reference is reported even though the template is never placed.
  const auto bad = Errors("templates:\n  Seg:\n    components: [levelPlayer: {EndLevel2: Label}]\n");
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0], "level.yaml:3:43: levelPlayer.EndLevel2: no object \"Label\"");
}

TEST_F(SceneLoaderTest, IncludedFilesJoinTheSceneAndNameThemselvesInMessages) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bd-loader-include";
  std::filesystem::create_directories(dir / "level");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens the file.
  std::ofstream(dir / "main.yaml") << "include: [level/part.yaml]\nobjects:\n  - {name: Main}\n";
  std::ofstream(dir / "level" / "part.yaml") << "objects:\n  - {name: Part}\n  - {name: Bad, layer: x}\n";
  const auto r = SceneLoader(registry).LoadFile((dir / "main.yaml").string());
  ASSERT_EQ(r.errors.size(), 1u);
  // The place is counted within the included file and carries its path, not that of main.yaml.
  EXPECT_EQ(r.errors[0], (dir / "level" / "part.yaml").string() + ":3:24: layer must be an integer");
  // Opening the stream again truncates the file, which removes the bad object for the second load.
  std::ofstream(dir / "level" / "part.yaml") << "objects:\n  - {name: Part}\n";
  const auto good = SceneLoader(registry).LoadFile((dir / "main.yaml").string());
  ASSERT_TRUE(good.ok());
  ASSERT_EQ(good.desc->objects.size(), 2u);
  // The including file's own objects come first, even though its include line stands above them:
  // Main is 0, Part is 1.
  EXPECT_EQ(good.desc->objects[1].name, "Part");
  std::filesystem::remove_all(dir);
}

TEST_F(SceneLoaderTest, TheShippedLevelSceneLoads) {
  const auto r = SceneLoader(registry).LoadFile(BURROWDASH_SOURCE_DIR "/assets/scenes/level.yaml");
  // One failure per message, so a broken level shows all its problems in a single run.
  for (const auto& e : r.errors) ADD_FAILURE() << e;
  EXPECT_TRUE(r.ok());
}

}  // namespace
}  // namespace bd
