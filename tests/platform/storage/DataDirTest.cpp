#include "platform/storage/DataDir.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Errors.h"
#include "support/TempDir.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, unsets) an environment variable for one scope and restores it after.
class ScopedEnv {
 public:
  // Keeps the name as a plain pointer, so it must outlive this object; the string literals used
  // here do.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the change, because setenv or unsetenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // An empty old_ means the variable was unset, which differs from set but empty, so it is unset
  // again.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly over a newer value.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDirTest, ResolvesInOrderOfPrecedence) {
  using Opt = std::optional<std::string>;
  // In the three variables nullopt means unset and "" means set but empty; the table expects both
  // to be passed over.
  struct Case {
    const char* what;
    std::string explicitDir;
    Opt dataDir;
    Opt xdg;
    Opt home;
    std::string expected;
  };
  // An explicit directory and the game variable are used as given, with trailing separators
  // removed, while the XDG and HOME bases get a subdirectory appended. "/xdg//" becomes
  // "/xdg/burrowdash", and "///" shrinks to "/" rather than to nothing.
  const Case cases[] = {
      {"explicit wins", "/x/given", "/env", "/xdg", "/home/p", "/x/given"},
      {"explicit keeps relative", "rel/dir/", "/env", "/xdg", "/home/p", "rel/dir"},
      {"game variable next", "", "/env/data", "/xdg", "/home/p", "/env/data"},
      {"empty game variable skipped", "", "", "/xdg", "/home/p", "/xdg/burrowdash"},
      {"XDG next", "", std::nullopt, "/xdg", "/home/p", "/xdg/burrowdash"},
      {"XDG trailing separator", "", std::nullopt, "/xdg//", "/home/p", "/xdg/burrowdash"},
      {"relative XDG ignored", "", std::nullopt, "rel", "/home/p",
       "/home/p/.local/share/burrowdash"},
      {"HOME last", "", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/burrowdash"},
      {"HOME with separator", "", std::nullopt, "", "/home/p/", "/home/p/.local/share/burrowdash"},
      {"HOME is the root", "", std::nullopt, std::nullopt, "/", "/.local/share/burrowdash"},
      {"trailing separators stripped", "/data///", std::nullopt, std::nullopt, "/h", "/data"},
      {"game variable stripped", "", "/env/", std::nullopt, "/h", "/env"},
      {"root kept", "/", std::nullopt, std::nullopt, "/h", "/"},
      {"root of many separators kept", "", "///", std::nullopt, "/h", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three variables are set or unset for every row, so the values of the machine running the
    // test cannot affect the result. They are restored at the end of each pass.
    ScopedEnv d("BURROWDASH_DATA_DIR", c.dataDir);
    ScopedEnv x("XDG_DATA_HOME", c.xdg);
    ScopedEnv h("HOME", c.home);
    EXPECT_EQ(ResolveDataDir(c.explicitDir), c.expected);
  }
}

// The cache folder holds only what can be made again: never the data folder, and nothing at
// all rather than a folder relative to wherever the game was started.
TEST(DataDirTest, TheCacheFolderFollowsTheCacheConvention) {
  using Opt = std::optional<std::string>;
  struct Case {
    const char* what;
    Opt xdg;
    Opt home;
    std::string expected;
  };
  const Case cases[] = {
      {"XDG first", "/xdg/cache", "/home/p", "/xdg/cache/burrowdash"},
      {"XDG trailing separator", "/xdg//", "/home/p", "/xdg/burrowdash"},
      {"relative XDG ignored", "rel", "/home/p", "/home/p/.cache/burrowdash"},
      {"empty XDG ignored", "", "/home/p/", "/home/p/.cache/burrowdash"},
      {"HOME next", std::nullopt, "/home/p", "/home/p/.cache/burrowdash"},
      {"HOME is the root", std::nullopt, "/", "/.cache/burrowdash"},
      {"relative HOME: no cache", std::nullopt, "rel", ""},
  };
  ScopedEnv data("BURROWDASH_DATA_DIR", "/data/given");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv x("XDG_CACHE_HOME", c.xdg);
    ScopedEnv h("HOME", c.home);
    EXPECT_EQ(ResolveCacheDir(), c.expected);
  }
}

class DataDirEnsureTest : public testing::Test {
 protected:
  const bdtest::TempDir tmp_{"bd-datadir"};
  // Initialised from tmp_, so it must stay declared after it.
  const std::string dir_ = tmp_.path();
};

TEST_F(DataDirEnsureTest, CreatesNestedDirectoriesAndAcceptsExistingOnes) {
  const std::string path = dir_ + "/a/b/c";
  EnsureDirectory(path);
  EXPECT_TRUE(fs::is_directory(path));
  EnsureDirectory(path);  // again: nothing to do, no error
  EnsureDirectory(dir_ + "/a/b/d/");
  EXPECT_TRUE(fs::is_directory(dir_ + "/a/b/d"));
}

// Data directories are the player's alone, whatever the umask lets through; one that exists is
// left with its own mode.
TEST_F(DataDirEnsureTest, MadeDirectoriesAreTheOwnersAlone) {
  fs::create_directory(dir_ + "/shared");
  fs::permissions(dir_ + "/shared", fs::perms(0755));
  const mode_t old = ::umask(0);
  EnsureDirectory(dir_ + "/shared/x/burrowdash");
  ::umask(old);
  EXPECT_EQ(fs::status(dir_ + "/shared").permissions(), fs::perms(0755));
  for (const char* made : {"/shared/x", "/shared/x/burrowdash"}) {
    SCOPED_TRACE(made);
    EXPECT_EQ(fs::status(dir_ + made).permissions(), fs::perms(0700));
  }
}

// One writer per data directory: a second holder is refused while the first lives (also within
// one process: the lock belongs to the open file), the next one gets it once the first is gone,
// and a link planted in the lock file's place is not followed.
TEST_F(DataDirEnsureTest, TheWriterLockHasOneHolderAtATime) {
  std::unique_ptr<DataDirLock> first, second;
  std::string why;
  ASSERT_EQ(DataDirLock::TryAcquire(dir_, first, why), DataDirLock::Outcome::Held) << why;
  EXPECT_EQ(DataDirLock::TryAcquire(dir_, second, why), DataDirLock::Outcome::HeldByAnother);
  EXPECT_EQ(why, "\"" + dir_ + "/burrowdash.lock\" is held by another game");
  EXPECT_EQ(second, nullptr);
  first.reset();
  EXPECT_EQ(DataDirLock::TryAcquire(dir_, second, why), DataDirLock::Outcome::Held) << why;
  second.reset();

  fs::remove(dir_ + "/burrowdash.lock");
  fs::create_symlink(dir_ + "/elsewhere", dir_ + "/burrowdash.lock");
  EXPECT_EQ(DataDirLock::TryAcquire(dir_, first, why), DataDirLock::Outcome::Unavailable);
  EXPECT_FALSE(fs::exists(dir_ + "/elsewhere"));
}

TEST_F(DataDirEnsureTest, ThrowsNamingThePathWhenAFileIsInTheWay) {
  std::ofstream(dir_ + "/file") << "x";
  // The two cases differ: first the file is the target itself, then it stands where a parent
  // directory is needed.
  for (const std::string& path : {dir_ + "/file", dir_ + "/file/sub/deeper"}) {
    SCOPED_TRACE(path);
    try {
      EnsureDirectory(path);
      // Reached only if nothing was thrown; without it a silent success would pass the test.
      ADD_FAILURE() << "no StorageError";
    } catch (const StorageError& e) {
      // The message must contain the full path asked for, even when the obstacle is further up.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      // The wording is expected for the file as target too, where a plain mkdir would report that
      // the file exists.
      EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace bd
