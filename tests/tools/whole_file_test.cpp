// The bounded whole-file read: what it keeps of a file within the limit, and that a larger or
// endless input is refused, the caller's text left as it was.

#include "tools/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace lf {
namespace {

namespace fs = std::filesystem;

class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/whole_file_test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string put(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path dir_;
};

TEST_F(WholeFile, KeepsAFileUpToTheLimitAndRefusesOneByteMore) {
  struct Case {
    const char* what;
    std::size_t size, limit;
    bool too_large;
  };
  const Case cases[] = {
      {"empty", 0, 4, false},
      {"below the limit", 3, 4, false},
      {"at the limit", 4, 4, false},
      {"one byte over", 5, 4, true},
      {"several chunks, at the limit", 200000, 200000, false},
      {"several chunks, one byte over", 200001, 200000, true},
  };
  for (const Case& c : cases) {
    const std::string bytes(c.size, 'x');
    const std::string path = put("input", bytes);
    std::string text = "before:";
    const std::optional<WholeFileFailure> why = read_whole_file(path, text, c.limit);
    if (c.too_large) {
      ASSERT_TRUE(why) << c.what;
      EXPECT_TRUE(why->too_large) << c.what;
      EXPECT_EQ(text, "before:") << c.what;
    } else {
      EXPECT_FALSE(why) << c.what;
      EXPECT_EQ(text, "before:" + bytes) << c.what;
    }
  }
}

// An endless device and a sparse file of gigabytes end at the bound, not in memory.
TEST_F(WholeFile, RefusesEndlessAndHugeInputsAtTheDefaultLimit) {
  const std::string sparse = put("sparse", "");
  ASSERT_EQ(::truncate(sparse.c_str(), 2'000'000'000), 0);
  for (const std::string& path : {std::string("/dev/zero"), sparse}) {
    std::string text;
    const std::optional<WholeFileFailure> why = read_whole_file(path, text);
    ASSERT_TRUE(why) << path;
    EXPECT_TRUE(why->too_large) << path;
    EXPECT_TRUE(text.empty()) << path;
    EXPECT_LE(text.capacity(), 64u) << path;
  }
  // A device that is only counted up to the limit given.
  std::string text;
  const std::optional<WholeFileFailure> why = read_whole_file("/dev/urandom", text, 100000);
  ASSERT_TRUE(why);
  EXPECT_TRUE(why->too_large);
}

TEST_F(WholeFile, SaysWhyAFileCannotBeRead) {
  std::string text = "kept";
  std::optional<WholeFileFailure> why = read_whole_file((dir_ / "missing").string(), text);
  ASSERT_TRUE(why);
  EXPECT_FALSE(why->too_large);
  EXPECT_EQ(why->reason, "No such file or directory");
  why = read_whole_file(dir_.string(), text);
  ASSERT_TRUE(why);
  EXPECT_EQ(why->reason, "Is a directory");
  EXPECT_EQ(text, "kept");
}

// Standard input is read where it stands and left open.
TEST_F(WholeFile, ReadsStandardInputAndLeavesItOpen) {
  const std::string path = put("input", "abcdef");
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, STDIN_FILENO), STDIN_FILENO);
  ::close(fd);
  ASSERT_EQ(::lseek(STDIN_FILENO, 2, SEEK_SET), 2);
  std::string text;
  const std::optional<WholeFileFailure> why = read_whole_file("-", text);
  const bool open = ::fcntl(STDIN_FILENO, F_GETFD) != -1;
  ASSERT_EQ(::dup2(saved, STDIN_FILENO), STDIN_FILENO);
  ::close(saved);
  EXPECT_FALSE(why);
  EXPECT_EQ(text, "cdef");
  EXPECT_TRUE(open);
}

}  // namespace
}  // namespace lf
