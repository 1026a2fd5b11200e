// The compiled scene cache: the same description as the files give, from a cache that is used only
// while the files are unchanged and is rebuilt silently when stale or damaged.

#include "backends/yaml/SceneCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameSetup.h"
#include "platform/machine/MachineDef.h"
#include "support/HeadlessGame.h"

namespace {

namespace fs = std::filesystem;

/// A copy of the shipped scene files in a directory of their own.
struct SceneCopy {
  // The body runs after all members below are initialised, so dir, registry and cache are ready
  // for use here. Removing a copied cache ensures that the first Load of a test finds none.
  SceneCopy() {
    bd::RegisterAllClasses(registry);
    fs::copy(std::string(BURROWDASH_SOURCE_DIR) + "/assets/scenes", dir.path(), fs::copy_options::recursive);
    fs::remove(cache);  // a copy of the source tree's own cache, if one was there
  }
  // Load goes through the cache and may write it, while Direct always parses the files. Tests
  // compare the two, with Direct as the reference.
  bd::SceneLoadResult Load(bool* hit = nullptr) { return bd::LoadSceneCached(registry, level, cache, hit); }
  bd::SceneLoadResult Direct() { return bd::SceneLoader(registry).LoadFile(level); }

  // Declaration order matters: level is built from dir, and cache from level.
  bdtest::TempDir dir;
  bd::SceneRegistry registry;
  std::string level = dir.File("level.yaml");
  std::string cache = bd::SceneCachePath(level);
};

/// Every machine, state and action with its place in the files: "RunFlow@run.yaml:86:3 ...".
std::vector<std::string> MachinePlaces(const bd::SceneDesc& desc) {
  std::vector<std::string> out;
  const bd::MachineDefs* defs = bd::MachineDefs::Of(desc);
  // A scene without machines gives an empty list, which is why ExpectSame also demands a minimum
  // size.
  if (!defs) return out;
  for (const auto& [name, m] : defs->machines) {
    out.push_back(name + "@" + m.loc.Format());
    for (const bd::StateDef& st : m.states) {
      for (const bd::ActionDef& a : st.actions) {
        out.push_back(st.name + "@" + a.loc.Format());
        for (const bd::ParamDesc& p : a.params) out.push_back(p.path + "@" + p.loc.Format());
      }
    }
  }
  return out;
}

// Compares the compiled bytes first, then the extensions and the places of the machines. A failed
// ASSERT in here ends only this helper, not the test that called it.
void ExpectSame(const bd::SceneLoadResult& a, const bd::SceneLoadResult& b) {
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(bd::CompileSceneDesc(*a.desc), bd::CompileSceneDesc(*b.desc));
  ASSERT_EQ(a.desc->extensions.size(), b.desc->extensions.size());
  // With the sizes already equal, finding each key of b in a shows that both hold the same set of
  // keys.
  for (const auto& [key, ext] : b.desc->extensions) EXPECT_TRUE(a.desc->extensions.count(key)) << key;
  const std::vector<std::string> places = MachinePlaces(*b.desc);
  // Keeps the comparison below from passing merely because both lists are empty.
  EXPECT_GT(places.size(), 3u);
  EXPECT_EQ(MachinePlaces(*a.desc), places) << "machines read again keep their places in the files";
}

TEST(SceneCacheTest, TheCacheGivesTheDescriptionTheFilesGive) {
  SceneCopy s;
  EXPECT_EQ(s.cache, s.dir.File(".level.yaml.bdcache"));
  // The flag starts as the opposite of what is expected, so a Load that never set it would fail
  // the check.
  bool hit = true;
  const bd::SceneLoadResult first = s.Load(&hit);
  EXPECT_FALSE(hit) << "no cache yet";
  ASSERT_TRUE(fs::exists(s.cache));
  const bd::SceneLoadResult second = s.Load(&hit);
  EXPECT_TRUE(hit);
  ExpectSame(second, s.Direct());
  ExpectSame(first, s.Direct());
  // Two empty compilations would compare equal, so the result must also have content.
  ASSERT_FALSE(bd::CompileSceneDesc(*second.desc).empty());
}

TEST(SceneCacheTest, AChangedIncludedFileIsReadAgain) {
  SceneCopy s;
  ASSERT_TRUE(s.Load().ok());
  // The change is made in an included file, not in level.yaml itself, so the cache has to track
  // includes too. The indented entry continues the last list in the file, which therefore has to
  // be the objects list.
  std::ofstream(s.dir.File("level/camera.yaml"), std::ios::app) << "\n  - {name: AddedLater}\n";
  bool hit = true;
  const bd::SceneLoadResult r = s.Load(&hit);
  ASSERT_TRUE(r.ok()) << "camera.yaml must end with its objects section";
  EXPECT_FALSE(hit);
  ExpectSame(r, s.Direct());
  bool found = false;
  for (const bd::ObjectDesc& o : r.desc->objects) found = found || o.name == "AddedLater";
  EXPECT_TRUE(found);
  s.Load(&hit);
  EXPECT_TRUE(hit) << "rebuilt for the new content";
}

TEST(SceneCacheTest, ADamagedCacheIsRebuiltSilently) {
  SceneCopy s;
  ASSERT_TRUE(s.Load().ok());
  const std::vector<uint8_t> good = bdtest::ReadBytes(s.cache);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Each variant spoils the good bytes in one way: `truncated` keeps the first half, `longer` has
  // one extra zero at the end, and `flipped` has the right length but one wrong bit, which a
  // length check alone would not notice.
  std::vector<uint8_t> flipped = good, truncated(good.begin(), good.begin() + long(good.size() / 2)),
                       longer = good, hugeCount = good;
  flipped[good.size() / 2] ^= 0x01;  // one bit, somewhere in the descriptions
  longer.push_back(0);
  // Four bytes of 0xff make a count of 4294967295, so a reader that allocated by it before
  // checking would ask for a huge amount of memory.
  for (size_t i = 16; i < 20; ++i) hugeCount[i] = 0xff;  // the file count
  const Case cases[] = {{"empty", {}}, {"garbage", std::vector<uint8_t>(300, 0xab)}, {"flipped bytes", flipped},
                        {"truncated", truncated}, {"a byte too many", longer}, {"huge count", hugeCount}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bdtest::WriteBytes(s.cache, c.bytes);
    bd::LogCapture log;
    const bd::SceneLoadResult r = s.Load();
    ExpectSame(r, s.Direct());
    EXPECT_TRUE(r.errors.empty());
    // A second load must be a hit, which shows that the load before it replaced the damaged file
    // and did not just work around it.
    bool hit = false;
    s.Load(&hit);
    EXPECT_TRUE(hit) << "repaired";
  }
}

TEST(SceneCacheTest, ABrokenSceneGivesTheLoadersMessagesAndNoCache) {
  SceneCopy s;
  // The YAML is well formed but names an unknown component, so the failure comes from the scene's
  // content and not from its syntax.
  std::ofstream(s.dir.File("level/camera.yaml"), std::ios::app) << "\n  - {name: Bad, components: [{Nope: {}}]}\n";
  const bd::SceneLoadResult r = s.Load();
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.errors, s.Direct().errors);
  // The constructor removed any copied cache, so a file found here could only come from the failed
  // load.
  EXPECT_FALSE(fs::exists(s.cache));
}

TEST(SceneCacheTest, AnUnwritableCachePlaceOnlyCostsSpeed) {
  SceneCopy s;
  // The parent directories do not exist, so the cache can be neither read nor written; the load
  // must still succeed from the files.
  const std::string nowhere = s.dir.File("no/such/dir/.cache");
  bool hit = true;
  const bd::SceneLoadResult r = bd::LoadSceneCached(s.registry, s.level, nowhere, &hit);
  EXPECT_FALSE(hit);
  ExpectSame(r, s.Direct());
}

}  // namespace
