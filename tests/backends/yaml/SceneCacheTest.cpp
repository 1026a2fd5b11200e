// The compiled scene cache: the same description as the files give, from a cache that is used only
// while the files are unchanged and is rebuilt silently when stale or damaged.

#include "backends/yaml/SceneCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "app/GameSetup.h"
#include "platform/core/Log.h"
#include "platform/anim/AnimationClip.h"
#include "platform/machine/ActionClass.h"
#include "platform/machine/MachineDef.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

/// A copy of the shipped scene files in a directory of their own.
struct SceneCopy {
  // The members below are initialised before this body runs, so the cache path is worked out while
  // level.yaml is not yet in the directory. It has to come out the same once the file is there.
  SceneCopy() {
    // The loader resolves component names through this registry, so it is filled before the first
    // load.
    bd::RegisterAllClasses(registry);
    fs::copy(std::string(BURROWDASH_SOURCE_DIR) + "/assets/scenes", dir.path(), fs::copy_options::recursive);
    // What an older build kept beside the scene in the source tree, if it is there.
    fs::remove(dir.File(".level.yaml.bdcache"));
  }
  // The load under test: it may read or write the file at cache. The hit flag is optional and
  // tells whether the description came from the copy.
  bd::SceneLoadResult Load(bool* hit = nullptr) { return bd::LoadSceneCached(registry, level, cache, hit); }
  // The reference for comparisons: it reads the scene files with a new loader and does not go
  // through the cache.
  bd::SceneLoadResult Direct() { return bd::SceneLoader(registry).LoadFile(level); }

  // The order of these members matters. The paths below are built from dir, and cache is built
  // from level and cacheDir, so each must be declared after what it uses.
  bdtest::TempDir dir;
  bd::SceneRegistry registry;
  std::string level = dir.File("level.yaml");
  // Only a path at this point; the folder is made by the first load that writes a copy.
  std::string cacheDir = dir.File("cache/burrowdash");
  std::string cache = bd::SceneCachePath(level, cacheDir);
};

/// Every animation key with its controller and state: "Pop/In scale 0.1: 1.2 1.2 1.2".
std::vector<std::string> AnimationKeys(const bd::SceneDesc& desc) {
  std::vector<std::string> out;
  // A scene without animations gives an empty list, which is why ExpectSame also asks for a
  // minimum number of entries.
  const bd::AnimationLibrary* library = bd::AnimationLibrary::Of(desc);
  if (!library) return out;
  for (const auto& [name, c] : library->controllers) {
    for (const auto& [state, clip] : c.states) {
      for (const bd::AnimationTrack& t : clip.tracks) {
        for (const bd::AnimationKey& k : t.keys) {
          // The property is written as its enum number and the numbers with six decimals, so a
          // time of 0.1 reads 0.100000. The loop flag is repeated on each key, so a clip that lost
          // it differs in all its lines.
          out.push_back(name + "/" + state + (clip.loop ? " loop " : " ") + std::to_string(int(t.property)) + " " +
                        std::to_string(k.time) + ": " + std::to_string(k.value.x) + " " + std::to_string(k.value.y) +
                        " " + std::to_string(k.value.z));
        }
      }
    }
  }
  return out;
}

/// Every machine, state and action with its place in the files: "RunFlow@run.yaml:86:3 ...".
std::vector<std::string> MachinePlaces(const bd::SceneDesc& desc) {
  std::vector<std::string> out;
  // No machines section gives an empty list, as with the animation keys.
  const bd::MachineDefs* defs = bd::MachineDefs::Of(desc);
  if (!defs) return out;
  for (const auto& [name, m] : defs->machines) {
    out.push_back(name + "@" + m.loc.Format());
    for (const bd::StateDef& st : m.states) {
      for (const bd::ActionDef& a : st.actions) {
        out.push_back(st.name + "@" + a.loc.Format());
        // The path text goes in front whatever the parameter's mode, so parameters that hold a
        // literal or a variable are still compared by their place.
        for (const bd::ParamDesc& p : a.params) out.push_back(p.path + "@" + p.loc.Format());
      }
    }
  }
  return out;
}

// Checks the result a against the reference b. A failed ASSERT leaves only this function, so the
// calling test goes on after it.
void ExpectSame(const bd::SceneLoadResult& a, const bd::SceneLoadResult& b) {
  // Both must have loaded before their descriptions are dereferenced below.
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(bd::CompileSceneDesc(*a.desc), bd::CompileSceneDesc(*b.desc));
  ASSERT_EQ(a.desc->extensions.size(), b.desc->extensions.size());
  // With the sizes equal, finding each key of b in a proves that the two sets of keys are the
  // same.
  for (const auto& [key, ext] : b.desc->extensions) EXPECT_TRUE(a.desc->extensions.count(key)) << key;
  const std::vector<std::string> places = MachinePlaces(*b.desc);
  // Two empty lists would also be equal, so the reference must hold something for the comparison
  // to mean anything.
  EXPECT_GT(places.size(), 3u);
  EXPECT_EQ(MachinePlaces(*a.desc), places) << "machines from the copy keep their places in the files";
  const std::vector<std::string> keys = AnimationKeys(*b.desc);
  EXPECT_GT(keys.size(), 3u);
  EXPECT_EQ(AnimationKeys(*a.desc), keys);
}

TEST(SceneCacheTest, TheCacheGivesTheDescriptionTheFilesGive) {
  SceneCopy s;
  // The flag starts at the opposite of what is expected, here and in the tests below, so a load
  // that forgets to set it fails the check.
  bool hit = true;
  const bd::SceneLoadResult first = s.Load(&hit);
  EXPECT_FALSE(hit) << "no cache yet";
  ASSERT_TRUE(fs::exists(s.cache));
  // Nothing changed since the first load, so this one must be served from the copy that load
  // wrote.
  const bd::SceneLoadResult second = s.Load(&hit);
  EXPECT_TRUE(hit);
  ExpectSame(second, s.Direct());
  ExpectSame(first, s.Direct());
  // Guards the comparisons above, which would also pass if both descriptions compiled to nothing.
  ASSERT_FALSE(bd::CompileSceneDesc(*second.desc).empty());
}

// Every kind of value a machine or an animation holds comes back from the copy as the files
// give it: a copy that refused one would silently cost every start its speed.
TEST(SceneCacheTest, EveryKindOfMachineAndAnimationValueIsServedFromTheCopy) {
  bdtest::TempDir dir;
  bd::SceneRegistry registry;
  bd::RegisterAllClasses(registry);
  const std::string scene = dir.File("kinds.yaml");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the loader opens it.
  std::ofstream(scene) << R"(
templates:
  Bit:
    components: [Label: {text: bit}]
objects:
  - name: A
    components:
      - Label: {text: hi}
      - Machine: {machine: Flow}
      - Animator: {controller: Pop, entryState: In}
machines:
  Flow:
    variables:
      n: {int: 1}
      speed: {float: 2.5}
      on: {bool: true}
      at: {vector: [1, 2, 3]}
      who: {object: A}
      none: {object: }
    start: Make
    states:
      Idle:
        actions:
          - Wait: {time: {var: speed}, finishEvent: go}
          - SetActive: {gameObject: owner, active: {var: on}}
        transitions: {go: Make}
      Make:
        actions:
          - Spawn: {template: Bit, at: {var: who}, parent: A}
          - SetVariable: {variable: n, value: 3}
          - SetVariable: {variable: at, value: [4, 5, 6]}
          - SetVariable: {variable: speed, value: {var: speed}}
          - SetActive: {gameObject: A, active: false}
        transitions: {FINISHED: Idle}
animations:
  Pop:
    In: {loop: false, scale: [[0, 1, 1, 1], [0.2, 1.2, 1.2, 1.2]], alpha: [[0, 1], [0.5, 0]]}
    Out: {loop: true, position: [[0, 0, 0, 0]]}
)";
  const std::string cache = bd::SceneCachePath(scene, dir.File("cache"));
  // Loaded from the file first, so that a mistake in the scene text shows as a loader message and
  // not as a missed cache.
  const bd::SceneLoadResult direct = bd::SceneLoader(registry).LoadFile(scene);
  ASSERT_TRUE(direct.ok()) << (direct.errors.empty() ? "" : direct.errors.front());
  // Run only for the copy it writes; the next load is the one examined.
  bd::LoadSceneCached(registry, scene, cache);
  bool hit = false;
  const bd::SceneLoadResult cached = bd::LoadSceneCached(registry, scene, cache, &hit);
  EXPECT_TRUE(hit);
  ExpectSame(cached, direct);
  const bd::MachineDef& flow = bd::MachineDefs::Of(*cached.desc)->machines.at("Flow");
  // The variables are n, speed, on, at, who and none in the order of the scene, so index 4 below
  // is who and index 5 is none.
  ASSERT_EQ(flow.variables.size(), 6u);
  EXPECT_EQ(std::get<bd::ObjectPath>(flow.variables[4].initial).text(), "A");
  // An object variable left blank holds an ObjectRef, while one that names an object holds an
  // ObjectPath. The copy must keep the two kinds apart.
  EXPECT_TRUE(std::holds_alternative<bd::ObjectRef>(flow.variables[5].initial));
  // The start is kept as an index into the states, so it is checked through the name found there.
  // Make is not the first state in the scene, so a start lost in the copy would show.
  EXPECT_EQ(flow.states[size_t(flow.start)].name, "Make");
}

// The edit is made to a file that level.yaml includes, so watching the main scene file alone would
// not be enough to notice it.
TEST(SceneCacheTest, AChangedIncludedFileIsReadAgain) {
  SceneCopy s;
  ASSERT_TRUE(s.Load().ok());
  // The appended line has the indent of a list entry, so it joins the objects section only if that
  // section is the last one in camera.yaml.
  std::ofstream(s.dir.File("level/camera.yaml"), std::ios::app) << "\n  - {name: AddedLater}\n";
  bool hit = true;
  const bd::SceneLoadResult r = s.Load(&hit);
  ASSERT_TRUE(r.ok()) << "camera.yaml must end with its objects section";
  EXPECT_FALSE(hit);
  ExpectSame(r, s.Direct());
  bool found = false;
  // Only top-level objects are searched, which is where the appended entry lands.
  for (const bd::ObjectDesc& o : r.desc->objects) found = found || o.name == "AddedLater";
  EXPECT_TRUE(found);
  s.Load(&hit);
  EXPECT_TRUE(hit) << "rebuilt for the new content";
}

// Overwrites a good cache with damaged bytes, case by case. Each load must give the files'
// description without an error and leave a cache that the next load can use.
TEST(SceneCacheTest, ADamagedCacheIsRebuiltSilently) {
  SceneCopy s;
  ASSERT_TRUE(s.Load().ok());
  // The damaged versions are made from a real cache, so each differs from a valid one in a single
  // way.
  const std::vector<uint8_t> good = bdtest::ReadBytes(s.cache);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> flipped = good, truncated(good.begin(), good.begin() + long(good.size() / 2)),
                       longer = good, hugeCount = good;
  flipped[good.size() / 2] ^= 0x01;  // one bit, somewhere in the descriptions
  // All the expected content is still there, so this is noticed only if the bytes left over at the
  // end count as damage.
  longer.push_back(0);
  // Four bytes of 0xff read as 4294967295 in either byte order, far more entries than the file
  // could hold. The count has to be refused before anything is sized by it.
  for (size_t i = 16; i < 20; ++i) hugeCount[i] = 0xff;  // the file count
  const Case cases[] = {{"empty", {}}, {"garbage", std::vector<uint8_t>(300, 0xab)}, {"flipped bytes", flipped},
                        {"truncated", truncated}, {"a byte too many", longer}, {"huge count", hugeCount}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the cache that the previous case left repaired, so the cases do not build on each
    // other.
    bdtest::WriteBytes(s.cache, c.bytes);
    bd::LogCapture log;
    const bd::SceneLoadResult r = s.Load();
    ExpectSame(r, s.Direct());
    EXPECT_TRUE(r.errors.empty());
    bool hit = false;
    s.Load(&hit);
    EXPECT_TRUE(hit) << "repaired";
  }
}

// The appended object uses a component class that does not exist. The errors must be those of a
// plain load, and as this directory never had a cache, finding none shows that the failed load
// wrote none.
TEST(SceneCacheTest, ABrokenSceneGivesTheLoadersMessagesAndNoCache) {
  SceneCopy s;
  std::ofstream(s.dir.File("level/camera.yaml"), std::ios::app) << "\n  - {name: Bad, components: [{Nope: {}}]}\n";
  const bd::SceneLoadResult r = s.Load();
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.errors, s.Direct().errors);
  EXPECT_FALSE(fs::exists(s.cache));
}

// The copy lives in the cache folder, made on the first write, one per scene file; the scene's
// own folder (read-only when installed, the user's own for a scene of theirs) gets nothing.
TEST(SceneCacheTest, TheCopyIsKeptInTheCacheFolderOnePerSceneFile) {
  SceneCopy s;
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(s.cache.rfind(s.cacheDir + "/scene-", 0), 0u) << s.cache;
  EXPECT_NE(bd::SceneCachePath(s.dir.File("other.yaml"), s.cacheDir), s.cache);
  EXPECT_EQ(bd::SceneCachePath(s.level, s.cacheDir), s.cache) << "the same file, the same copy";
  EXPECT_EQ(bd::SceneCachePath(s.level, ""), "") << "no folder, no copy";
  ASSERT_TRUE(s.Load().ok());
  EXPECT_TRUE(fs::is_regular_file(s.cache));
  // The mask keeps the permission bits and drops set-id and sticky bits. What remains must be
  // 0700, so the folder is open to its owner alone.
  EXPECT_EQ(fs::status(s.cacheDir).permissions() & fs::perms::all, fs::perms::owner_all);
  // Walks the scene's folder and the cache folder inside it. A cache file found anywhere but
  // directly in the cache folder fails, which is also why SceneCopy removes an older one.
  for (const auto& entry : fs::recursive_directory_iterator(s.dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.ends_with(".bdcache") && entry.path().parent_path() != s.cacheDir) << entry.path();
  }
  bool hit = true;
  // A good copy exists by now, but an empty path means that it is neither looked for nor used.
  ExpectSame(bd::LoadSceneCached(s.registry, s.level, "", &hit), s.Direct());
  EXPECT_FALSE(hit);
}

TEST(SceneCacheTest, AnUnwritableCachePlaceOnlyCostsSpeed) {
  SceneCopy s;
  // A file where the cache folder would go: the folder cannot be made.
  std::ofstream(s.dir.File("blocked")) << "not a folder\n";
  // A path below a regular file cannot be created whatever the user's rights, so the test also
  // holds when run as root.
  const std::string nowhere = bd::SceneCachePath(s.level, s.dir.File("blocked/burrowdash"));
  // The second start would be a hit if the first had managed to store a copy somewhere.
  for (int start = 0; start < 2; ++start) {
    bool hit = true;
    const bd::SceneLoadResult r = bd::LoadSceneCached(s.registry, s.level, nowhere, &hit);
    EXPECT_FALSE(hit);
    ExpectSame(r, s.Direct());
  }
}

/// Calls `f` on every component of the description, objects and templates alike, until it
/// returns true.
bool AnyComponent(bd::SceneDesc& d, const std::function<bool(bd::ObjectDesc&, bd::ComponentDesc&)>& f) {
  // A std::function, because the lambda has to call itself for the children. An object's own
  // components come before those of its children, and the first true ends the whole walk.
  std::function<bool(bd::ObjectDesc&)> walk = [&](bd::ObjectDesc& o) {
    for (bd::ComponentDesc& c : o.components) {
      if (f(o, c)) return true;
    }
    for (bd::ObjectDesc& child : o.children) {
      if (walk(child)) return true;
    }
    return false;
  };
  for (bd::ObjectDesc& o : d.objects) {
    if (walk(o)) return true;
  }
  for (auto& [name, t] : d.templates) {
    if (walk(t)) return true;
  }
  // False means that nothing was accepted. The craft cases pass this on, so a case that found
  // nothing to spoil fails instead of testing an unchanged scene.
  return false;
}

/// The description's machines, copied so that a case may change them.
bd::MachineDefs& Machines(bd::SceneDesc& d) {
  // Copying a description copies only the shared pointers to its extensions. Without this deep
  // copy a case would also change the machines of the direct result that it is compared with.
  auto defs = std::make_shared<bd::MachineDefs>(*bd::MachineDefs::Of(d));
  d.extensions[bd::MachineDefs::kSection] = defs;
  // The reference stays valid because the description now owns the copy. A second call puts a new
  // copy in its place, so a reference from an earlier call must not be used after it.
  return *defs;
}

/// Calls `f` on every parameter of every machine until it returns true.
bool AnyParam(bd::SceneDesc& d, const std::function<bool(bd::MachineDef&, bd::ParamDesc&)>& f) {
  // The copy is made once, before the loop, and the callback changes its parameters in place.
  for (auto& [name, m] : Machines(d).machines) {
    for (bd::StateDef& st : m.states) {
      for (bd::ActionDef& a : st.actions) {
        for (bd::ParamDesc& p : a.params) {
          if (f(m, p)) return true;
        }
      }
    }
  }
  return false;
}

/// The first key of the first animation track, in a copy of the library.
bd::AnimationTrack& FirstTrack(bd::SceneDesc& d) {
  // Copied for the same reason as in Machines: the library is shared with the description the case
  // started from.
  auto library = std::make_shared<bd::AnimationLibrary>(*bd::AnimationLibrary::Of(d));
  d.extensions[bd::AnimationLibrary::kSection] = library;
  for (auto& [name, c] : library->controllers) {
    for (auto& [state, clip] : c.states) {
      // Looks only at the first track of each clip and takes one with at least two keys, because a
      // case below writes to the second key.
      if (!clip.tracks.empty() && clip.tracks.front().keys.size() > 1) return clip.tracks.front();
    }
  }
  // An exception fails the running test, so a scene without such a track cannot pass unnoticed.
  throw std::runtime_error("no animation track of two keys");
}

/// A field of `c` with a value of the wrong kind for it, or the given one.
bool SetField(bd::ComponentDesc& c, const std::string& field, const bd::Value& value) {
  // The class decides whether the field exists; an unknown name changes nothing and returns false.
  const bd::FieldInfo* info = c.cls->FindField(field);
  if (!info) return false;
  for (bd::FieldDesc& f : c.fields) {
    // Field descriptions point at the class's own FieldInfo, so comparing addresses is enough.
    if (f.field == info) {
      f.value = value;
      return true;
    }
  }
  // A field the scene does not give is added with an empty place, so a case does not depend on the
  // shipped scene setting it.
  c.fields.push_back({info, value, {}});
  return true;
}

// Caches anyone could write, checksum, header and file hashes all right: only the description
// is wrong, in a way the loader would refuse in a scene file. Each is ignored (the start goes on
// from the files, with no message) and rewritten.
TEST(SceneCacheTest, ACraftedCacheWithARightChecksumIsIgnoredAndRewritten) {
  SceneCopy s;
  // Supplies the description that is spoiled, the file list that is sealed and the result expected
  // from each load.
  const bd::SceneLoadResult direct = s.Direct();
  ASSERT_TRUE(direct.ok());
  const struct {
    const char* what;
    // Spoils one thing in the description and returns true, or returns false when it finds nothing
    // suitable.
    std::function<bool(bd::SceneDesc&)> craft;
  } cases[] = {
      {"a text field holding a number",
       [](bd::SceneDesc& d) {
         return AnyComponent(d, [](bd::ObjectDesc&, bd::ComponentDesc& c) {
           for (bd::FieldDesc& f : c.fields) {
             // The comma assigns the value and then returns true. The same form is used in the
             // cases below.
             if (f.field->type == bd::ValueType::Text) return f.value = 7, true;
           }
           return false;
         });
       }},
      {"a number field holding a text",
       [](bd::SceneDesc& d) {
         return AnyComponent(d, [](bd::ObjectDesc&, bd::ComponentDesc& c) {
           for (bd::FieldDesc& f : c.fields) {
             if (f.field->type == bd::ValueType::Float) return f.value = std::string("x"), true;
           }
           return false;
         });
       }},
      {"a field the behaviour keeps (read-only)",
       [this_registry = &s.registry](bd::SceneDesc& d) {
         bd::ComponentDesc c;
         c.cls = this_registry->classes.Find("MoveToHole");
         if (!c.cls) return false;
         for (const bd::FieldInfo& f : c.cls->fields) {
           // The value has the field's own type, so being read-only is the only thing wrong with
           // it.
           if (f.readOnly && f.type == bd::ValueType::Float) c.fields.push_back({&f, 1.0f, {}});
         }
         if (c.fields.empty()) return false;
         d.objects.front().components.push_back(c);
         return true;
       }},
      {"a spawner count of 2^31-1",
       [](bd::SceneDesc& d) {
         return AnyComponent(d, [](bd::ObjectDesc&, bd::ComponentDesc& c) {
           for (const bd::FieldInfo& f : c.cls->fields) {
             // Takes the first writable field with this prefix and gives it 2147483647, a valid
             // int that is far too large as a count.
             if (f.name.starts_with("numberOf") && !f.readOnly) return SetField(c, f.name, INT_MAX);
           }
           return false;
         });
       }},
      {"a save file outside the data folder",
       [](bd::SceneDesc& d) {
         return AnyComponent(d, [](bd::ObjectDesc&, bd::ComponentDesc& c) {
           // The value is a text, as the field wants, so only the ".." parts can get it refused.
           return c.cls->name == "SaveSystem" && SetField(c, "DATA_PATH", std::string("/../../../.bashrc"));
         });
       }},
      {"a reference to no object",
       [](bd::SceneDesc& d) {
         return AnyComponent(d, [](bd::ObjectDesc&, bd::ComponentDesc& c) {
           for (bd::FieldDesc& f : c.fields) {
             // The path is well formed and parses; what fails is finding an object of that name in
             // the scene.
             if (f.field->type == bd::ValueType::Object) return f.value = *bd::ObjectPath::Parse("NoSuchObject"), true;
           }
           return false;
         });
       }},
      {"an object name with '/'", [](bd::SceneDesc& d) { return d.objects.front().name = "A/B", true; }},
      {"a machine's float parameter holding a text",
       [](bd::SceneDesc& d) {
         return AnyParam(d, [](bd::MachineDef&, bd::ParamDesc& p) {
           if (p.param->kind != bd::ParamKind::Float || p.mode != bd::ParamDesc::Mode::Literal) return false;
           return p.literal = std::string("fast"), true;
         });
       }},
      {"a machine's parameter naming a variable past its table",
       [](bd::SceneDesc& d) {
         return AnyParam(d, [](bd::MachineDef& m, bd::ParamDesc& p) {
           if (p.mode != bd::ParamDesc::Mode::Variable) return false;
           // Indices run from 0 to size - 1, so the size is the first bad one: with 3 variables
           // the valid indices are 0 to 2 and this writes 3.
           return p.variable = int(m.variables.size()), true;
         });
       }},
      {"a machine's event parameter read from a variable",
       [](bd::SceneDesc& d) {
         return AnyParam(d, [](bd::MachineDef& m, bd::ParamDesc& p) {
           // The machine must have a variable, so that index 0 set below is valid and the fault
           // lies in reading an event from a variable at all.
           if (p.param->kind != bd::ParamKind::Event || m.variables.empty()) return false;
           p.mode = bd::ParamDesc::Mode::Variable;
           p.literal = {};
           return p.variable = 0, true;
         });
       }},
      {"a machine's object parameter naming no object",
       [](bd::SceneDesc& d) {
         return AnyParam(d, [](bd::MachineDef&, bd::ParamDesc& p) {
           if (p.mode != bd::ParamDesc::Mode::Path) return false;
           return p.path = "NoSuchObject", true;
         });
       }},
      {"a machine's template parameter naming no template",
       [](bd::SceneDesc& d) {
         return AnyParam(d, [](bd::MachineDef&, bd::ParamDesc& p) {
           if (p.param->kind != bd::ParamKind::Template) return false;
           return p.literal = std::string("NoSuchTemplate"), true;
         });
       }},
      {"a transition to a state past the machine's",
       [](bd::SceneDesc& d) {
         for (auto& [name, m] : Machines(d).machines) {
           for (bd::StateDef& st : m.states) {
             // Transitions lead to a state by its index, so the number of states is the first
             // index past the end.
             if (!st.transitions.empty()) return st.transitions.begin()->second = int(m.states.size()), true;
           }
         }
         return false;
       }},
      {"a machine starting in no state",
       [](bd::SceneDesc& d) { return Machines(d).machines.begin()->second.start = -1, true; }},
      {"a machine without states",
       [](bd::SceneDesc& d) {
         bd::MachineDef& m = Machines(d).machines.begin()->second;
         m.states.clear();
         // With no states even index 0 points at nothing, so the usual range of a start has no
         // valid value here.
         return m.start = 0, true;
       }},
      {"animation keys back in time",
       [](bd::SceneDesc& d) {
         bd::AnimationTrack& t = FirstTrack(d);
         // The second key gets the time of the first, so times of 0 and 0.2 become 0 and 0. Equal
         // times are refused, not just falling ones.
         return t.keys[1].time = t.keys[0].time, true;
       }},
      {"an animation key of NaN",
       [](bd::SceneDesc& d) { return FirstTrack(d).keys[0].value.x = std::nanf(""), true; }},
      {"an animated property past the four",
       [](bd::SceneDesc& d) { return FirstTrack(d).property = bd::AnimatedProperty(7), true; }},
      {"layer 99", [](bd::SceneDesc& d) { return d.objects.front().layer = 99, true; }},
      {"objects nested 100 deep",
       [](bd::SceneDesc& d) {
         bd::ObjectDesc* o = &d.objects.front();
         // Each turn adds a child and steps into it, giving a chain of 100 objects below the
         // first. A list is only added to while the pointer is still at its owner, so the pointer
         // stays valid.
         for (int i = 0; i < 100; ++i) {
           o->children.push_back({});
           o = &o->children.back();
           o->name = "Deep" + std::to_string(i);
         }
         return true;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case, so the faults do not add up.
    bd::SceneDesc crafted = *direct.desc;
    ASSERT_TRUE(c.craft(crafted));
    const std::string body = bd::CompileSceneDesc(crafted);
    ASSERT_FALSE(body.empty());
    // Sealed with the real registry and file list, so header, hashes and checksum agree with the
    // spoiled body and cannot be the reason for a refusal.
    const std::string sealed = bd::SealSceneCache(s.registry, direct.files, body);
    // Asks the reader directly, apart from the full load below, which would hide a refusal by
    // falling back to the files.
    EXPECT_EQ(bd::ReadSceneCache(s.registry, s.level, sealed), nullptr);
    std::ofstream(s.cache, std::ios::binary | std::ios::trunc) << sealed;
    bool hit = true;
    const bd::SceneLoadResult r = s.Load(&hit);
    EXPECT_FALSE(hit);
    ExpectSame(r, direct);
    s.Load(&hit);
    EXPECT_TRUE(hit) << "rewritten from the files";
  }
  // The same seal over the files' own description is served: the cases above fail on their
  // fault alone.
  std::ofstream(s.cache, std::ios::binary | std::ios::trunc)
      << bd::SealSceneCache(s.registry, direct.files, bd::CompileSceneDesc(*direct.desc));
  bool hit = false;
  ExpectSame(s.Load(&hit), direct);
  EXPECT_TRUE(hit);
}

// What stands in the cache's place may be anything: none is read, none holds up the start, and
// a link's target is never written through.
TEST(SceneCacheTest, AnythingButARegularFileInTheCachesPlaceIsNotRead) {
  SceneCopy s;
  // Taken before anything is planted, as the result that each start must still give.
  const bd::SceneLoadResult direct = s.Direct();
  ASSERT_TRUE(s.Load().ok());
  const std::string good = s.dir.File("good.bdcache");
  // A valid cache under another name. The last case links to it, so a load that followed the link
  // would report a hit.
  fs::copy_file(s.cache, good);
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", s.cache); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(s.cache.c_str(), 0600), 0); }},
      {"a file of 17 MiB",
       [&] {
         std::ofstream touch(s.cache);
         // Sets the size to 17 * 1048576 = 17825792 bytes without writing any content.
         fs::resize_file(s.cache, 17u << 20);
       }},
      {"a link to a good cache", [&] { fs::create_symlink(good, s.cache); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes a link itself and not what it points to, so the good cache survives from case to
    // case.
    fs::remove(s.cache);
    c.plant();
    bool hit = true;
    ExpectSame(s.Load(&hit), direct);
    EXPECT_FALSE(hit);
    // The status is taken without following links, so a link left in place fails here even if its
    // target is a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.cache))) << "replaced by a cache of its own";
  }
  // The cache was just written anew from the same files, so equal bytes also show that the same
  // scene gives the same cache.
  EXPECT_EQ(bdtest::ReadBytes(good), bdtest::ReadBytes(s.cache)) << "the link's target is untouched";
  // A directory in its place: not read, not removed, and the start still goes on.
  fs::remove(s.cache);
  // A file cannot be renamed over a directory, so no copy can be stored here and the load has to
  // manage without one.
  fs::create_directory(s.cache);
  bool hit = true;
  ExpectSame(s.Load(&hit), direct);
  EXPECT_FALSE(hit);
}

// Plants links to another file under the names a temporary is expected to get: the cache path,
// ".tmp.", the process id and a counter. The load must leave that file alone and still store a
// usable cache.
TEST(SceneCacheTest, ALinkPlantedAtTheTemporarysNameIsNotWrittenThrough) {
  SceneCopy s;
  const std::string victim = s.dir.File("victim.txt");
  std::ofstream(victim) << "the user's file\n";
  // Every name this process could give its temporaries first.
  fs::create_directories(s.cacheDir);
  // Covers the counters 0 to 15, enough for the single write below even if earlier tests in this
  // process have used some.
  for (int n = 0; n < 16; ++n) {
    fs::create_symlink(victim, s.cache + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(n));
  }
  ASSERT_TRUE(s.Load().ok());
  std::stringstream text;
  text << std::ifstream(victim).rdbuf();
  EXPECT_EQ(text.str(), "the user's file\n");
  bool hit = false;
  // A hit shows that the taken names did not stop the cache from being written.
  s.Load(&hit);
  EXPECT_TRUE(hit);
}

// Starts while the scene is being edited: whatever cache the races leave, once the edits stop
// it is never served for a content it was not made from.
TEST(SceneCacheTest, AnEditDuringStartsNeverLeavesAStaleCacheServed) {
  SceneCopy s;
  const std::string camera = s.dir.File("level/camera.yaml");
  std::stringstream original;
  original << std::ifstream(camera).rdbuf();
  // Both contents are valid scenes that differ by one object, so a load during the edits can
  // succeed with either.
  const std::string a = original.str(), b = original.str() + "\n  - {name: EditedIn}\n";
  for (int round = 0; round < 4; ++round) {
    // Which content is in place when the editor stops depends on timing, so the race is run four
    // times.
    std::atomic<bool> stop{false};
    std::thread editor([&] {
      for (int i = 0; !stop; ++i) {
        const std::string tmp = camera + ".edit";
        std::ofstream(tmp, std::ios::trunc) << (i % 2 ? b : a);
        // The new content is written in full beside the file and then renamed over it. The rename
        // is atomic, so a load reads the old content or the new one, never a half-written file.
        fs::rename(tmp, camera);
      }
    });
    // The results are not checked, as either content may be current; these loads are here for the
    // caches they leave behind.
    for (int i = 0; i < 10; ++i) s.Load();
    stop = true;
    // After the join no edit can follow, so the next two loads read the same content.
    editor.join();
    bool hit = false;
    const bd::SceneLoadResult r = s.Load(&hit);
    // The hit flag is not checked: a cache of the final content may be served and any other must
    // be rebuilt, so only the description counts.
    ExpectSame(r, s.Direct());
  }
}

}  // namespace
