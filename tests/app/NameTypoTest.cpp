// A name that content gives as text (an operation, a component, a field, a mesh, one of an
// action's words) is checked when the scene loads: a typo anywhere stops the start with its
// file:line:col and what the target has, exit 2, before the data folder is touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NameTypoTest, EachKindOfTypoStopsTheLoadAtItsPlace) {
  const fs::path shipped = fs::path(BURROWDASH_SOURCE_DIR) / "assets/scenes";
  struct Case {
    const char* file;  // under assets/scenes/level/
    const char* from;  // planted on the first line that holds it
    const char* to;
    const char* says;  // after "file:line:col: "
  };
  const Case cases[] = {
      {"settings.yaml", "operation: Pop}", "operation: Popp}",
       "Invoke.operation: PickupFeel/StackSquash has no operation \"Popp\" (it has: "},
      {"menu.yaml", "operation: KickTapped", "operation: KickTaped", "Invoke.operation: Menu has no operation \"KickTaped\" (it has: Machine.SendEvent, "},
      {"run.yaml", "component: FixCam,", "component: FixCamm,",
       "EnableComponent.component: no component class \"FixCamm\""},
      {"run.yaml", "component: FinishCamera", "component: ScoreAll",
       "EnableComponent.component: CameraRig/MainCamera has no ScoreAll (it has: "},
      {"run.yaml", "field: i,", "field: ii,", "GetField.field: ScoreAll has no field \"ii\" (it has: "},
      {"run.yaml", "field: shakeDuration", "field: shakeDuratoin", "SetField.field: FixCam has no field"},
      {"settings.yaml", "operation: multiply", "operation: multiplie",
       "FloatOperation.operation: \"multiplie\" is not one of add, subtract, multiply"},
      {"settings.yaml", "operation: Open}", "operation: Opne}",
       "Button.operation on Feel/MenuExtras/Gear: Settings has no operation \"Opne\" (it has: "},
      {"finish.yaml", "mesh: box", "mesh: boxx", "Renderer.mesh: no mesh \"boxx\" (there are: box, sphere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.to);
    bdtest::TempDir dir;
    const fs::path scenes = fs::path(dir.File("scenes"));
    fs::copy(shipped, scenes, fs::copy_options::recursive);
    const fs::path cache = scenes / ".level.yaml.bdcache";
    fs::remove(cache);  // a compiled copy of the shipped scene, if the build left one
    const fs::path file = scenes / "level" / c.file;
    std::istringstream in(Read(file));
    std::string out, line;
    size_t column = 0;
    int planted = 0;
    for (int n = 1; std::getline(in, line); ++n) {
      const size_t at = line.find(c.from);
      if (!planted && at != std::string::npos) {
        planted = n;
        line.replace(at, std::string(c.from).size(), c.to);
        column = at + std::string(c.from).find(' ') + 2;  // the planted value, after "key: "
      }
      out += line + "\n";
    }
    ASSERT_NE(planted, 0) << c.from << " is in " << c.file;
    std::ofstream(file) << out;
    const std::string data = dir.File("data");
    const bdtest::ProgramRun r = bdtest::RunBurrowdash("--headless --seconds 1 --scene " + (scenes / "level.yaml").string() +
                                                       " --data-dir " + data + " 2>&1");
    EXPECT_EQ(r.status, 2) << r.out;
    const std::string place = std::string(c.file) + ":" + std::to_string(planted) + ":" + std::to_string(column) + ": ";
    EXPECT_NE(r.out.find(place + c.says), std::string::npos) << "wanted " << place << c.says << "\n" << r.out;
    EXPECT_NE(r.out.find("the scene has 1 problem(s)"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(data)) << "nothing written before the scene is sound";
    EXPECT_FALSE(fs::exists(cache)) << "no compiled copy of a scene that does not load";
  }
}

}  // namespace
