// The layering of the source tree, checked from the include lines: app on top, then the game, then
// the platform; backends implement platform interfaces and are seen only by the app. Inside the
// platform, folders are ranked, and a folder includes only folders ranked below it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where a file or an include target sits: the top folder under src/ and, in the platform, its
// sub-folder ("" for files directly under src/platform/).
struct Unit {
  std::string top;
  std::string sub;
};

std::optional<Unit> UnitOf(const std::string& path) {
  const auto slash = path.find('/');
  if (slash == std::string::npos) return std::nullopt;
  Unit u{path.substr(0, slash), ""};
  if (u.top == "platform") {
    const auto next = path.find('/', slash + 1);
    if (next != std::string::npos) u.sub = path.substr(slash + 1, next - slash - 1);
  }
  return u;
}

const std::map<std::string, int>& PlatformRanks() {
  static const std::map<std::string, int> ranks = {
      {"math", 0},    {"core", 1},  {"analytics", 2}, {"storage", 2}, {"scene", 3},
      {"text", 4},    {"input", 4}, {"physics", 4},   {"render", 4},  {"anim", 5},
      {"machine", 5}, {"audio", 5}, {"ui", 6},        {"", 7},
  };
  return ranks;
}

bool IsGame(const std::string& top) {
  return top == "progress" || top == "level" || top == "run" || top == "score" ||
         top == "camera" || top == "props" || top == "menu" || top == "game";
}

// Why `from` may not include `to`, or an empty string when it may.
std::string Violation(const Unit& from, const Unit& to) {
  if (to.top == "app" && from.top != "app") return "only the app includes the app";
  if (to.top == "backends" && from.top != "backends" && from.top != "app")
    return "only the app includes a backend";
  if (IsGame(to.top) && !IsGame(from.top) && from.top != "app")
    return "the engine never includes game code";
  if (from.top == "platform" && to.top == "platform" && from.sub != to.sub) {
    const auto& ranks = PlatformRanks();
    const auto f = ranks.find(from.sub);
    const auto t = ranks.find(to.sub);
    if (f == ranks.end()) return "platform/" + from.sub + " has no rank in the layer table";
    if (t == ranks.end()) return "platform/" + to.sub + " has no rank in the layer table";
    if (t->second >= f->second)
      return "platform/" + from.sub + " may include only folders ranked below it";
  }
  return "";
}

// Every violation in one file's text, as "FILE:LINE: includes X: why".
std::vector<std::string> CheckFile(const std::string& path, std::istream& text) {
  std::vector<std::string> found;
  const auto from = UnitOf(path);
  if (!from) return found;
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::string line;
  int number = 0;
  while (std::getline(text, line)) {
    ++number;
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const auto to = UnitOf(m[1].str());
    if (!to) continue;
    const std::string why = Violation(*from, *to);
    if (!why.empty())
      found.push_back("src/" + path + ":" + std::to_string(number) + ": includes " + m[1].str() +
                      ": " + why);
  }
  return found;
}

std::vector<std::string> CheckTree(const fs::path& src) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    const auto more = CheckFile(fs::relative(entry.path(), src).generic_string(), in);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

TEST(LayersTest, TheSourceTreeIncludesOnlyDownward) {
  const auto found = CheckTree(fs::path(BURROWDASH_SOURCE_DIR) / "src");
  std::string all;
  for (const auto& f : found) all += f + "\n";
  EXPECT_TRUE(found.empty()) << all;
}

TEST(LayersTest, APlantedUpwardOrBackendIncludeIsReportedWithItsPlace) {
  struct Case {
    const char* file;
    const char* line;
    bool reported;
  };
  const Case cases[] = {
      {"platform/render/PoseHistory.h", "#include \"platform/ui/UiLayout.h\"", true},
      {"platform/scene/Scene.cpp", "#include \"platform/physics/Collider.h\"", true},
      {"platform/text/Label.cpp", "#include \"platform/input/TouchInput.h\"", true},
      {"platform/core/Time.cpp", "#include \"run/move.h\"", true},
      {"run/move.cpp", "#include \"backends/bullet/BulletWorld.h\"", true},
      {"platform/physics/RigidBody.cpp", "  #  include \"backends/bullet/BulletWorld.h\"", true},
      {"backends/gl/GlRenderDevice.cpp", "#include \"app/App.h\"", true},
      {"platform/ui/Button.cpp", "#include \"platform/render/Camera.h\"", false},
      {"camera/camera.cpp", "#include \"run/move.h\"", false},
      {"app/App.cpp", "#include \"backends/sdl/SdlVideo.h\"", false},
      {"backends/bullet/BulletWorld.cpp", "#include \"platform/physics/Collider.h\"", false},
      {"run/move.cpp", "#include <SDL.h>", false},
  };
  for (const auto& c : cases) {
    std::istringstream text(std::string("// a header\n") + c.line + "\n");
    const auto found = CheckFile(c.file, text);
    EXPECT_EQ(!found.empty(), c.reported) << c.file << ": " << c.line;
    if (!found.empty()) {
      EXPECT_EQ(found[0].rfind(std::string("src/") + c.file + ":2: ", 0), 0u) << found[0];
    }
  }
}

}  // namespace
