#pragma once

// A level scene in miniature for the level-generation tests: the parts every builder and
// spawner reaches for (main camera, level labels, multiplier label, runner), plus whatever the
// test adds, started headless in the common test context.

#include <string>
#include <vector>

#include "progress/SaveSystem.h"
#include "progress/levelPlayer.h"
#include "support/SceneTestContext.h"

namespace game::testing {

/// Objects every fixture scene holds.
inline const char* kBaseObjects = R"(
  - name: MainCamera
    tag: MainCamera
    components:
      - Camera:
  - name: Canvas
    children:
      - name: StartLevelText
        tag: StartLevel
        components:
          - Label:
      - name: EndLevelText
        tag: EndLevel
        components:
          - Label:
      - name: EndLevel2
        active: false
        components:
          - Label:
      - name: Mult
        components:
          - Label:
          - MultColor:
      - name: LevelP
)";

/// The runner, at z = 0; scenes that test its absence leave it out.
inline const char* kRunner = R"(
  - name: Runner
    tag: Player
)";

/// The level object with the track builder and the colour scheme; segment and row templates are
/// the test's.
inline std::string LevelObject(const std::string& spawnObjects, const std::string& cubeEmp,
                               const std::string& allLevel = "AllLevel") {
  return R"(
  - name: Level
    components:
      - levelPlayer: {EndLevel2: EndLevel2}
      - RandomPlat:
          SpawnObjects: )" + spawnObjects + R"(
          CubeEmp: )" + cubeEmp + (allLevel.empty() ? "" : "\n          AllLevel: " + allLevel) + R"(
      - colorMat: {Mult: Mult, LevelP: LevelP}
)";
}

/// The level number that both the level counter and the spawners will see.
inline void SetLevel(int level) {
  SaveSystem::whatIsYourLevel = level;
  levelPlayer::thelevel = level;
}

/// The scene text made of the base objects, `objects` and `templates` (YAML list items and map
/// entries, indented by two spaces).
inline std::string LevelSceneText(const std::string& objects, const std::string& templates = "", bool runner = true) {
  std::string yaml = std::string("objects:") + kBaseObjects + (runner ? kRunner : "") + objects;
  if (!templates.empty()) yaml += "\ntemplates:\n" + templates;
  return yaml;
}

/// That scene, started in a test context without the game's frame systems (the builders and
/// spawners alone). The random generator and the level stay as the test set them (Random::Seed,
/// SetLevel), so a test can build the same scene under many seeds.
inline bdtest::SceneTestContext LevelScene(const std::string& objects, const std::string& templates = "",
                                           bool runner = true) {
  return bdtest::SceneTestContext(LevelSceneText(objects, templates, runner),
                                  {.gameSystems = false, .keepProcessState = true});
}

/// Names of the direct children of `o`, in order.
inline std::vector<std::string> ChildNames(const bd::SceneObject& o) {
  std::vector<std::string> names;
  for (const bd::SceneObject* c : o.children()) names.push_back(c->name());
  return names;
}

}  // namespace game::testing
