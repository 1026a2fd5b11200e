#include "platform/storage/Files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace bd {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class FilesTest : public testing::Test {
 protected:

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Put(const std::string& name, const Bytes& bytes) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  const bdtest::TempDir tmp_{"bd-files"};
  const std::string dir_ = tmp_.path();
};

Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 1);
  return b;
}

TEST_F(FilesTest, ReadReportsMissingFile) {
  EXPECT_EQ(ReadFileCapped(Path("absent"), 100).status, ReadStatus::Missing);
}

TEST_F(FilesTest, ReadHonoursTheCapAtItsEdge) {
  struct Case {
    size_t size;
    size_t cap;
    ReadStatus status;
  };
  const Case cases[] = {
      {0, 0, ReadStatus::Ok},          {0, 16, ReadStatus::Ok},
      {1, 0, ReadStatus::TooLarge},    {4095, 4096, ReadStatus::Ok},
      {4096, 4096, ReadStatus::Ok},    {4097, 4096, ReadStatus::TooLarge},
      {100000, 4096, ReadStatus::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, cap " << c.cap);
    const Bytes content = Pattern(c.size);
    Put("f", content);
    const ReadResult r = ReadFileCapped(Path("f"), c.cap);
    EXPECT_EQ(r.status, c.status);
    if (c.status == ReadStatus::Ok) {
      EXPECT_EQ(r.bytes, content);
    } else {
      EXPECT_TRUE(r.bytes.empty());
    }
  }
}

TEST_F(FilesTest, ReadFailsOnADirectory) {
  fs::create_directory(Path("d"));
  EXPECT_EQ(ReadFileCapped(Path("d"), 4096).status, ReadStatus::Failed);
}

// Runs in a death-test child: caps the address space at what is in use plus 256 MiB, reads, and
// exits 0 only for a clean refusal.
[[noreturn]] void ReadHugeInSmallAddressSpace(const std::string& path) {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
  const rlimit rl{limit, limit};
  if (pages == 0 || ::setrlimit(RLIMIT_AS, &rl) != 0) std::_Exit(3);
  const ReadResult r = ReadFileCapped(path, 4096);
  std::_Exit(r.status == ReadStatus::TooLarge && r.bytes.empty() ? 0 : 1);
}

// A 1 GiB sparse file costs no disk. The read runs in a child whose address space cannot hold
// the file, so reading it whole (or allocating its size) aborts the child instead of passing.
TEST_F(FilesTest, ReadRefusesAHugeFileWithoutReadingIt) {
  const std::string path = Path("huge");
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
    ::close(fd);
  }
  EXPECT_EXIT(ReadHugeInSmallAddressSpace(path), testing::ExitedWithCode(0), "");
}

// The head of a file, whatever its size: a 1 GiB sparse file gives its first 4 KiB, and the
// read never holds more than that.
TEST_F(FilesTest, ReadHeadTakesTheFirstBytesOfAnyFile) {
  const std::string path = Path("huge");
  Put("huge", Pattern(5000));
  fs::resize_file(path, uintmax_t(1) << 30);
  const ReadResult head = ReadFileHead(path, 4096);
  ASSERT_EQ(head.status, ReadStatus::Ok);
  EXPECT_EQ(head.bytes, Bytes(Pattern(4096)));
  Put("small", Pattern(10));
  EXPECT_EQ(ReadFileHead(Path("small"), 4096).bytes, Pattern(10));
  EXPECT_EQ(ReadFileHead(Path("none"), 4096).status, ReadStatus::Missing);
  EXPECT_EQ(ReadFileHead(dir_, 4096).status, ReadStatus::Failed);
}

TEST_F(FilesTest, WriteCreatesAndReplacesLeavingNoTemporary) {
  const std::string path = Path("save.dat");
  ASSERT_TRUE(WriteFileAtomic(path, Pattern(300)));
  EXPECT_EQ(ReadFileCapped(path, 4096).bytes, Pattern(300));

  const Bytes shorter = {9, 8, 7};
  ASSERT_TRUE(WriteFileAtomic(path, shorter));
  EXPECT_EQ(ReadFileCapped(path, 4096).bytes, shorter);

  ASSERT_TRUE(WriteFileAtomic(path, {}));
  const ReadResult empty = ReadFileCapped(path, 4096);
  EXPECT_EQ(empty.status, ReadStatus::Ok);
  EXPECT_TRUE(empty.bytes.empty());

  EXPECT_EQ(Entries(), std::vector<std::string>{"save.dat"});
}

TEST_F(FilesTest, WriteIntoAMissingDirectoryFailsAndCreatesNothing) {
  EXPECT_FALSE(WriteFileAtomic(Path("no/such/save.dat"), Pattern(10)));
  EXPECT_TRUE(Entries().empty());
}

// The rename is the step that fails here (a directory sits where the file goes): the temporary
// must be cleaned up and the thing in place left alone.
TEST_F(FilesTest, WriteThatCannotRenameLeavesTheOldEntryAndNoTemporary) {
  fs::create_directories(Path("save.dat/inner"));
  EXPECT_FALSE(WriteFileAtomic(Path("save.dat"), Pattern(10)));
  EXPECT_TRUE(fs::is_directory(Path("save.dat/inner")));
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.dat"});
}

}  // namespace
}  // namespace bd
