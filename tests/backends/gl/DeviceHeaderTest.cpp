// The GL device is handed finished draw lists: its public header (and what it includes from the
// platform) knows nothing of scenes, objects, the engine or its systems, so another device (or the
// browser's) needs nothing of them either.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DeviceHeaderTest, TheGlDevicesHeaderNamesNoSceneType) {
  const std::string src = std::string(BURROWDASH_SOURCE_DIR) + "/src/";
  static const std::regex sceneWord(R"(\b(Scene\w*|Engine\w*|PoseHistory|Renderer|Camera|Label|Canvas)\b)");
  static const std::regex include(R"re(#\s*include\s*"([^"]+)")re");
  for (const std::string header : {"backends/gl/GlRenderDevice.h", "platform/render/RenderDevice.h"}) {
    const std::string text = Read(src + header);
    ASSERT_FALSE(text.empty()) << header;
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, sceneWord)) << header << " names " << m.str();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), include); it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1].str();
      EXPECT_TRUE(target == "platform/render/RenderDevice.h" || target == "platform/core/Screen.h")
          << header << " includes " << target;
    }
  }
}

}  // namespace
