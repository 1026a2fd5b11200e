// The layering of the source tree, checked from every include line: app on top, then the game,
// then the platform; backends implement platform interfaces, are seen only by the app and do
// not lean on each other. Inside the platform, folders are ranked, and a folder includes only
// folders ranked below it. Third-party headers are the backends' and the app's alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Where a file or an include target sits: the top folder under src/, its sub-folder (the
// platform's ranked folder, a backend's library) and whether it is a header.
struct Unit {
  std::string top;
  std::string sub;
  bool header = false;
};

std::optional<Unit> UnitOf(const std::string& path) {
  const auto slash = path.find('/');
  if (slash == std::string::npos) return std::nullopt;
  Unit u{path.substr(0, slash), "", path.ends_with(".h")};
  if (u.top == "platform" || u.top == "backends") {
    const auto next = path.find('/', slash + 1);
    if (next != std::string::npos) u.sub = path.substr(slash + 1, next - slash - 1);
  }
  return u;
}

// Folders with the same rank may not include each other, as with text and input, both 4. The empty
// name is for files directly under platform/: at 7 they may include every folder listed here, and
// none of those may include them. A new platform folder needs an entry, or its first include to or
// from another platform folder is reported.
const std::map<std::string, int>& PlatformRanks() {
  static const std::map<std::string, int> ranks = {
      {"math", 0},    {"core", 1},  {"analytics", 2}, {"storage", 2}, {"scene", 3},
      {"text", 4},    {"input", 4}, {"physics", 4},   {"render", 4},  {"anim", 5},
      {"machine", 5}, {"audio", 5}, {"ui", 6},        {"", 7},
  };
  return ranks;
}

// The list is spelled out by hand, so a new game folder must be added here; until then its
// includes of other game folders are reported as engine code reaching into the game.
bool IsGame(const std::string& top) {
  return top == "progress" || top == "level" || top == "run" || top == "score" ||
         top == "camera" || top == "props" || top == "menu" || top == "game";
}

bool IsKnownTop(const std::string& top) {
  return top == "app" || top == "backends" || top == "platform" || IsGame(top);
}

// The C++ standard library (with the C headers in their <cxxx> form): what all code may use.
bool IsStandard(const std::string& header) {
  static const std::set<std::string> names = {
      "algorithm", "any", "array", "atomic", "bit", "bitset", "cassert", "cctype", "cerrno",
      "cfloat", "charconv", "chrono", "cinttypes", "climits", "cmath", "compare", "concepts",
      "condition_variable", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib",
      "cstring", "ctime", "deque", "exception", "execution", "filesystem", "format", "forward_list",
      "fstream", "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream",
      "istream", "iterator", "limits", "list", "locale", "map", "memory", "mutex", "new",
      "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex",
      "set", "shared_mutex", "source_location", "span", "sstream", "stack", "stdexcept",
      "stop_token", "streambuf", "string", "string_view", "system_error", "thread", "tuple",
      "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility",
      "valarray", "variant", "vector", "version",
  };
  return names.contains(header);
}

// The system's own calls for files, folders and processes: the platform's storage is the one
// place that talks to the operating system directly.
bool IsPosix(const std::string& header) {
  static const std::set<std::string> names = {"dirent.h", "fcntl.h", "pwd.h", "signal.h", "unistd.h"};
  return names.contains(header) || header.starts_with("sys/");
}

// Why a file at `from` may not include the angle header `header`, or "" when it may.
std::string AngleViolation(const Unit& from, const std::string& header) {
  if (from.top == "backends" || from.top == "app" || IsStandard(header)) return "";
  if (header.starts_with("fmt/")) {
    return from.header ? "a header outside the backends and the app exposes no third-party header" : "";
  }
  if (IsPosix(header)) {
    return from.top == "platform" && from.sub == "storage" && !from.header
               ? ""
               : "only platform/storage's sources call the system directly";
  }
  return "third-party headers belong to the backends and the app";
}

// A backend that reaches into another's header, allowed while the two stay one device: the GL
// drawing needs the SDL window's context to swap and to size its frame.
bool IsAllowedBackendLink(const Unit& from, const std::string& target) {
  return from.sub == "gl" && target == "backends/sdl/SdlVideo.h";
}

// Why `from` may not include the quoted `target`, or an empty string when it may.
std::string Violation(const Unit& from, const std::string& target) {
  std::istringstream parts(target);
  for (std::string part; std::getline(parts, part, '/');) {
    if (part == ".." || part == ".") return "names a file by a relative path: include it by its path from src/";
  }
  if (target.starts_with("/")) return "names an absolute path: include it by its path from src/";
  const auto to = UnitOf(target);
  if (!to || !IsKnownTop(to->top)) {
    return "is not a path from src/ (app/, backends/, platform/ or a game folder)";
  }
  if (to->top == "app" && from.top != "app") return "only the app includes the app";
  if (to->top == "backends" && from.top != "backends" && from.top != "app")
    return "only the app includes a backend";
  if (to->top == "backends" && from.top == "backends" && from.sub != to->sub &&
      !IsAllowedBackendLink(from, target))
    return "a backend never includes another backend";
  if (IsGame(to->top) && !IsGame(from.top) && from.top != "app")
    return "the engine never includes game code";
  if (from.top == "platform" && to->top == "platform" && from.sub != to->sub) {
    const auto& ranks = PlatformRanks();
    const auto f = ranks.find(from.sub);
    const auto t = ranks.find(to->sub);
    if (f == ranks.end()) return "platform/" + from.sub + " has no rank in the layer table";
    if (t == ranks.end()) return "platform/" + to->sub + " has no rank in the layer table";
    if (t->second >= f->second)
      return "platform/" + from.sub + " may include only folders ranked below it";
  }
  return "";
}

// Every violation in one file's text, as "src/FILE:LINE: includes X: why".
std::vector<std::string> CheckFile(const std::string& path, std::istream& text) {
  std::vector<std::string> found;
  const auto from = UnitOf(path);
  if (!from) return found;
  static const std::regex directive(R"re(^\s*#\s*include\b\s*(.*)$)re");
  static const std::regex quoted(R"re(^"([^"]+)")re");
  static const std::regex angled(R"re(^<([^>]+)>)re");
  std::string line;
  int number = 0;
  while (std::getline(text, line)) {
    ++number;
    std::smatch m;
    if (!std::regex_search(line, m, directive)) continue;
    const std::string rest = m[1].str();
    std::string named = rest;
    std::string why;
    if (std::regex_search(rest, m, quoted)) {
      named = m[1].str();
      why = Violation(*from, named);
    } else if (std::regex_search(rest, m, angled)) {
      named = "<" + m[1].str() + ">";
      why = AngleViolation(*from, m[1].str());
    } else {
      why = "names no file outright (a macro?): the check cannot follow it";
    }
    if (!why.empty())
      found.push_back("src/" + path + ":" + std::to_string(number) + ": includes " + named + ": " + why);
  }
  return found;
}

std::vector<std::string> CheckTree(const fs::path& src) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    // The browser's stand-ins for system headers are the toolchain's, not the game's.
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    if (rel.starts_with("backends/web/include/")) continue;
    std::ifstream in(entry.path());
    const auto more = CheckFile(rel, in);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

TEST(LayersTest, TheSourceTreeIncludesOnlyDownward) {
  const auto found = CheckTree(fs::path(BURROWDASH_SOURCE_DIR) / "src");
  std::string all;
  // All violations are joined into one message, so a single run lists every include to mend.
  for (const auto& f : found) all += f + "\n";
  EXPECT_TRUE(found.empty()) << all;
}

// Each case is a small tree of its own: one file with the planted line after a comment line,
// checked the way the real tree is.
TEST(LayersTest, APlantedIncludeIsReportedWithItsFileAndLine) {
  struct Case {
    const char* file;
    const char* line;
    bool reported;
  };
  const Case cases[] = {
      // Around the ranks by a relative path, or by a path the compiler finds beside the file.
      {"platform/scene/Scene.cpp", "#include \"../ui/UiLayout.h\"", true},
      {"platform/core/Time.cpp", "#include \"../../run/move.h\"", true},
      {"platform/core/Time.cpp", "#include \"../../backends/sdl/SdlVideo.h\"", true},
      {"platform/PlatformClasses.cpp", "#include \"ui/UiLayout.h\"", true},
      {"run/move.cpp", "#include \"./drag.h\"", true},
      {"run/move.cpp", "#include \"/usr/include/SDL2/SDL.h\"", true},
      {"run/move.cpp", "#include MOVE_HEADER", true},
      // Upward, into a backend, into the app, into the game.
      {"platform/render/PoseHistory.h", "#include \"platform/ui/UiLayout.h\"", true},
      {"platform/scene/Scene.cpp", "#include \"platform/physics/Collider.h\"", true},
      {"platform/text/Label.cpp", "#include \"platform/input/TouchInput.h\"", true},
      {"platform/core/Time.cpp", "#include \"run/move.h\"", true},
      {"platform/core/Time.cpp", "#include \"backends/yaml/SceneSections.h\"", true},
      {"run/move.cpp", "#include \"backends/bullet/BulletWorld.h\"", true},
      {"platform/physics/RigidBody.cpp", "  #  include \"backends/bullet/BulletWorld.h\"", true},
      {"backends/gl/GlRenderDevice.cpp", "#include \"app/App.h\"", true},
      // Backends stand side by side.
      {"backends/bullet/BulletWorld.cpp", "#include \"backends/yaml/SceneSections.h\"", true},
      {"backends/sqlite/SqlitePrefs.cpp", "#include \"backends/sdl/SdlVideo.h\"", true},
      // Third-party and system headers outside the backends and the app.
      {"run/move.cpp", "#include <yaml-cpp/yaml.h>", true},
      {"progress/SaveSystem.cpp", "#include <sqlite3.h>", true},
      {"run/move.cpp", "#include <SDL.h>", true},
      {"platform/physics/RigidBody.cpp", "#include<btBulletDynamicsCommon.h>", true},
      {"platform/scene/Value.h", "#include <fmt/format.h>", true},
      {"run/move.cpp", "#include <unistd.h>", true},
      {"platform/storage/Files.h", "#include <sys/stat.h>", true},
      // What stays allowed.
      {"platform/ui/Button.cpp", "#include \"platform/render/Camera.h\"", false},
      {"camera/camera.cpp", "#include \"run/move.h\"", false},
      {"app/App.cpp", "#include \"backends/sdl/SdlVideo.h\"", false},
      {"app/App.cpp", "#include <CLI/CLI.hpp>", false},
      {"backends/bullet/BulletWorld.cpp", "#include \"platform/physics/Collider.h\"", false},
      {"backends/bullet/BulletWorld.cpp", "#include <btBulletDynamicsCommon.h>", false},
      {"backends/yaml/MachineSection.cpp", "#include \"backends/yaml/SceneSections.h\"", false},
      {"run/move.cpp", "#include <vector>", false},
      {"platform/scene/Value.cpp", "#include <fmt/format.h>", false},
      {"platform/storage/Files.cpp", "#include <sys/statvfs.h>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.line);
    bdtest::TempDir dir;
    const fs::path src = fs::path(dir.File("src"));
    fs::create_directories((src / c.file).parent_path());
    std::ofstream(src / c.file) << "// a file of the tree\n" << c.line << "\n";
    const auto found = CheckTree(src);
    ASSERT_EQ(!found.empty(), c.reported) << (found.empty() ? "" : found[0]);
    if (!found.empty()) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].rfind(std::string("src/") + c.file + ":2: includes ", 0), 0u) << found[0];
    }
  }
}

}  // namespace
