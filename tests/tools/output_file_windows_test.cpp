// The Windows -o writer and whole-file reader on the files a user may name there: each case
// checks what every file of the scratch folder holds afterwards (content, the read-only
// attribute, hard links, no temporary file left), names in any language included.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tools/output_file.h"
#include "tools/whole_file.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

// Runs the writer and the reader on real files in a fresh working folder, and compares exact bytes
// and messages. Each writer case builds a Scratch, puts case.m there, runs its setup, calls the
// writer, then compares the failure, the notice and the whole folder listing. The helpers use
// relative names, so they depend on the process-wide current folder and must run while a Scratch
// lives. The reader test uses one Scratch for a successful read, two refusals and a read over its
// limit.
constexpr const char* kCaseText = "the case\r\n";
constexpr const char* kOldText = "old\n";
// Mixes a lone \n with \r\n, so a write in text mode, which turns \n into \r\n, would fail the
// comparison.
constexpr const char* kNewText = "new\nbytes\r\nas they are\n";

// A scratch folder, the working folder while the object lives.
class Scratch {
 public:
  Scratch() : old_(fs::current_path()) {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("lf-output-test-" + std::to_string(random()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  ~Scratch() {
    // Windows does not delete a folder that is a process's current one, so step out of it first.
    fs::current_path(old_);
    // A read-only file, such as the ro.dat one case leaves behind, can refuse deletion, so the
    // attributes are reset before the removal.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // With an error code, a failed removal is reported instead of thrown; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

 private:
  fs::path old_;
  fs::path dir_;
};

// A UTF-8 name as the file system sees it.
fs::path named(const std::string& utf8) {
  // The char8_t string makes the path decode the bytes as UTF-8; plain char would go through the
  // Windows code page.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

void put(const std::string& name, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next step.
  std::ofstream(named(name), std::ios::binary) << bytes;
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators skip no whitespace. A file that cannot be opened gives an empty
  // string, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of the folder by its UTF-8 name and its bytes; a folder as "<folder>".
std::map<std::string, std::string> folder_contents() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::u8string name = entry.path().filename().u8string();
    files[std::string(name.begin(), name.end())] =
        entry.is_directory() ? "<folder>" : bytes_of(entry.path());
  }
  return files;
}

// An empty failure or notice means that none may be reported. The map is the complete listing, so
// a stray file fails the case too.
struct Case {
  const char* name;
  std::function<void()> setup;
  std::string output;
  std::optional<std::string> failure;
  std::optional<std::string> notice;
  std::map<std::string, std::string> after;
};

TEST(OutputFileWindows, EveryKindOfName) {
  const std::vector<Case> cases = {
      {"a new file",
       [] {},
       "out.dat",
       std::nullopt,
       std::nullopt,
       {{"case.m", kCaseText}, {"out.dat", kNewText}}},
      {"an existing file replaced",
       [] { put("out.dat", kOldText); },
       "out.dat",
       std::nullopt,
       std::nullopt,
       {{"case.m", kCaseText}, {"out.dat", kNewText}}},
      {"a name in another language",
       [] {},
       "r\xC3\xA9sum\xC3\xA9-\xE6\xBD\xAE.dat",
       std::nullopt,
       std::nullopt,
       {{"case.m", kCaseText}, {"r\xC3\xA9sum\xC3\xA9-\xE6\xBD\xAE.dat", kNewText}}},
      {"the input itself",
       [] {},
       "case.m",
       "the output case.m is the case file case.m",
       std::nullopt,
       {{"case.m", kCaseText}}},
      {"the input by another name (a hard link)",
       [] { ::CreateHardLinkW(L"other.m", L"case.m", nullptr); },
       "other.m",
       "the output other.m is the case file case.m",
       std::nullopt,
       {{"case.m", kCaseText}, {"other.m", kCaseText}}},
      {"a read-only file",
       [] {
         // Written before the attribute is set, since a read-only file cannot be opened for
         // writing.
         put("ro.dat", kOldText);
         ::SetFileAttributesW(L"ro.dat", FILE_ATTRIBUTE_READONLY);
       },
       "ro.dat",
       "cannot write ro.dat: Permission denied",
       std::nullopt,
       {{"case.m", kCaseText}, {"ro.dat", kOldText}}},
      {"a file with another hard link, written in place",
       [] {
         // Both names share one file, so new text under b.dat as well proves the write in place;
         // replacing a.dat would leave b.dat old.
         put("a.dat", kOldText);
         ::CreateHardLinkW(L"b.dat", L"a.dat", nullptr);
       },
       "a.dat",
       std::nullopt,
       "a.dat has other hard links: written in place, not replaced",
       {{"case.m", kCaseText}, {"a.dat", kNewText}, {"b.dat", kNewText}}},
      {"a folder",
       [] { fs::create_directory("sub"); },
       "sub",
       "cannot write sub: Is a directory",
       std::nullopt,
       {{"case.m", kCaseText}, {"sub", "<folder>"}}},
      {"in a folder that does not exist",
       [] {},
       "none/new.dat",
       "cannot write none/new.dat: No such file or directory",
       std::nullopt,
       {{"case.m", kCaseText}}},
      {"the null device", [] {}, "NUL", std::nullopt, std::nullopt, {{"case.m", kCaseText}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    put("case.m", kCaseText);
    c.setup();
    // The pair gives the input's path and the words that the refusal uses for it, as in "is the
    // case file case.m".
    const OutputWrite wrote = write_output_file(c.output, kNewText, {{"case.m", "case file"}});
    EXPECT_EQ(wrote.failure, c.failure);
    EXPECT_EQ(wrote.notice, c.notice);
    EXPECT_EQ(folder_contents(), c.after);  // no temporary file left beside them
  }
}

TEST(WholeFileWindows, BytesAsTheyAreAndTheReasonsOfARefusal) {
  Scratch scratch;
  // Text mode would shorten \r\n to \n and stop at \x1A.
  const std::string bytes = "line\r\nline\n\x1A after a Ctrl+Z\r";
  // The literal is split because a hex escape takes every hex digit after it, and the "a" of "and"
  // is one.
  put("\xC3\xB1"
      "and\xC3\xBA.m",
      bytes);
  std::string text;
  EXPECT_EQ(read_whole_file("\xC3\xB1"
                            "and\xC3\xBA.m",
                            text),
            std::nullopt);
  EXPECT_EQ(text, bytes);

  fs::create_directory("sub");
  const struct {
    const char* path;
    const char* reason;
  } refusals[] = {
      {"sub", "Is a directory"},
      {"none.m", "No such file or directory"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.path);
    // Starts with text so that a refusal that cleared or changed it would show.
    std::string kept = "kept";
    const std::optional<WholeFileFailure> why = read_whole_file(r.path, kept);
    ASSERT_TRUE(why.has_value());
    EXPECT_FALSE(why->too_large);
    EXPECT_EQ(why->reason, r.reason);
    EXPECT_EQ(kept, "kept");
  }
  std::string small;
  // The file holds 28 bytes, well over the limit of 4.
  const std::optional<WholeFileFailure> why = read_whole_file(
      "\xC3\xB1"
      "and\xC3\xBA.m",
      small, 4);
  ASSERT_TRUE(why.has_value());
  EXPECT_TRUE(why->too_large);
  EXPECT_TRUE(small.empty());
}

}  // namespace
}  // namespace lf
