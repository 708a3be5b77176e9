// The -o writer on every kind of file a user may name: each case checks what every file of the
// scratch folder holds afterwards (content, mode bits, links still links, no temporary file).
// The writer runs in a child process, so that a hang or a signal is a failure of its own, and
// so that as root it may run as an unprivileged user.

#include "files/output_file.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/unprivileged.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCaseText = "the case\n";
const std::string kCaseEntry = "case.m: file 0644 \"the case\\n\"";

std::string read_all(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes a regular file with exactly `mode`, whatever the umask.
void put(const char* name, const char* text, mode_t mode) {
  std::ofstream(name, std::ios::binary) << text;
  ASSERT_EQ(::chmod(name, mode), 0) << name;
}

// Every entry under the working directory, sorted: "name: file 0640 \"text\"", "name -> target",
// "name: fifo", "name: character device 1,7", "name/".
std::vector<std::string> describe() {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    const std::string name = entry.path().lexically_relative(".").string();
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0) {
      entries.push_back(name + ": " + std::strerror(errno));
    } else if (S_ISLNK(info.st_mode)) {
      entries.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
    } else if (S_ISDIR(info.st_mode)) {
      entries.push_back(name + "/");
    } else if (S_ISFIFO(info.st_mode)) {
      entries.push_back(name + ": fifo");
    } else if (S_ISCHR(info.st_mode)) {
      entries.push_back(name + ": character device " + std::to_string(major(info.st_rdev)) + "," +
                        std::to_string(minor(info.st_rdev)));
    } else if (S_ISREG(info.st_mode)) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
      entries.push_back(name + ": file " + mode + " \"" + read_all(entry.path()) + "\"");
    } else {
      entries.push_back(name + ": other");
    }
  }
  std::sort(entries.begin(), entries.end());
  // The expectations spell a newline as \n, as the source does.
  for (std::string& entry : entries) {
    for (std::size_t at = 0; (at = entry.find('\n', at)) != std::string::npos; at += 2)
      entry.replace(at, 1, "\\n");
  }
  return entries;
}

// What the writer's child is given and what is done around it.
enum class How {
  kPlain,
  kFifoReader,    ///< "fifo" is open for reading in the test while the child writes
  kUnprivileged,  ///< as root, the child runs as an unprivileged user
  kStdoutPipe,    ///< the child's standard output is a pipe the test reads
  kStdoutClosed,  ///< the child's standard output is a pipe whose read end is closed
  kSizeLimit,     ///< the child may write files of at most 4 bytes (ulimit -f)
};

struct Row {
  const char* name;
  const char* output;                 // the -o argument
  std::function<void()> make;         // makes the row's files in the scratch folder
  std::optional<std::string> result;  // what the writer returns
  std::vector<std::string> after;     // every entry of the scratch folder afterwards
  How how = How::kPlain;
  std::string text = "the data\n";
  std::string input = "case.m";  // "-": standard input, on case.m
};

// Failures name the row, not its bytes.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// The longest name a folder takes: the temporary file beside it must still fit.
const std::string kLongName(255, 'n');

// More than a pipe's buffer holds, so that a writer left non-blocking would fail with EAGAIN.
const std::string kLongText(1 << 18, 'x');

std::vector<Row> rows() {
  auto refusal = [](const std::string& output) {
    return "the output " + output + " is the case file case.m";
  };
  return {
      {"InputByName", "case.m", [] {}, refusal("case.m"), {kCaseEntry}},
      {"InputByDotSlash", "./case.m", [] {}, refusal("./case.m"), {kCaseEntry}},
      {"InputBySymbolicLink",
       "alias.m",
       [] { ASSERT_EQ(::symlink("case.m", "alias.m"), 0); },
       refusal("alias.m"),
       {"alias.m -> case.m", kCaseEntry}},
      {"InputByHardLink",
       "hard.m",
       [] { ASSERT_EQ(::link("case.m", "hard.m"), 0); },
       refusal("hard.m"),
       {kCaseEntry, "hard.m: file 0644 \"the case\\n\""}},
      {"InputOnStandardInput",
       "case.m",
       [] {},
       "the output case.m is the case file -",
       {kCaseEntry},
       How::kPlain,
       "the data\n",
       "-"},
      {"DeviceNodeIsWrittenIntoNotReplaced",
       "full",
       [] {
         struct statvfs fs_info {};
         if (::statvfs(".", &fs_info) == 0 && (fs_info.f_flag & ST_NODEV) != 0)
           GTEST_SKIP() << "the scratch folder's file system is mounted nodev: its device nodes "
                           "cannot be opened";
         if (::mknod("full", S_IFCHR | 0666, makedev(1, 7)) != 0)
           GTEST_SKIP() << "making a device node (mknod) needs root, as in CI: "
                        << std::strerror(errno);
       },
       "cannot write full: No space left on device",
       {kCaseEntry, "full: character device 1,7"}},
      {"FifoWithAReaderGetsTheText",
       "fifo",
       [] { ASSERT_EQ(::mkfifo("fifo", 0644), 0); },
       std::nullopt,
       {kCaseEntry, "fifo: fifo"},
       How::kFifoReader,
       kLongText},
      {"FifoWithoutAReaderFailsAtOnce",
       "fifo",
       [] { ASSERT_EQ(::mkfifo("fifo", 0644), 0); },
       "cannot write fifo: no process reads the FIFO",
       {kCaseEntry, "fifo: fifo"}},
      {"ChainOfLinksReplacesTheLastFile",
       "links/first",
       [] {
         ASSERT_EQ(::mkdir("links", 0755), 0);
         ASSERT_EQ(::symlink("second", "links/first"), 0);  // relative to the link's folder
         ASSERT_EQ(::symlink("../real.dat", "links/second"), 0);
         put("real.dat", "old\n", 0600);
       },
       std::nullopt,
       {kCaseEntry, "links/", "links/first -> second", "links/second -> ../real.dat",
        "real.dat: file 0600 \"the data\\n\""}},
      {"DanglingLinkCreatesTheFile",
       "dangling",
       [] { ASSERT_EQ(::symlink("made.dat", "dangling"), 0); },
       std::nullopt,
       {kCaseEntry, "dangling -> made.dat", "made.dat: file 0644 \"the data\\n\""}},
      {"LinkLoopFails",
       "loop",
       [] { ASSERT_EQ(::symlink("loop", "loop"), 0); },
       "cannot write loop: Too many levels of symbolic links",
       {kCaseEntry, "loop -> loop"}},
      // The folder is writable by everyone: only the file's own mode may refuse it.
      {"ReadOnlyFileIsRefusedUntouched",
       "ro.dat",
       [] { put("ro.dat", "old\n", 0444); },
       "cannot write ro.dat: Permission denied",
       {kCaseEntry, "ro.dat: file 0444 \"old\\n\""},
       How::kUnprivileged},
      // Replacing takes a new file in the folder: a folder that refuses one keeps even a file
      // the user may write, and the reason says why.
      {"FolderTakingNoNewFileKeepsAWritableFile",
       "ro/keep.dat",
       [] {
         ASSERT_EQ(::mkdir("ro", 0755), 0);
         put("ro/keep.dat", "old\n", 0666);
         ASSERT_EQ(::chmod("ro", 0555), 0);
       },
       "cannot write ro/keep.dat: the file that replaces it cannot be created in its folder ro/: "
       "Permission denied",
       {kCaseEntry, "ro/", "ro/keep.dat: file 0666 \"old\\n\""},
       How::kUnprivileged},
      {"FileSizeLimitFailsWithoutATemporaryFile",
       "big.dat",
       [] { put("big.dat", "old\n", 0644); },
       "cannot write big.dat: File too large",
       {"big.dat: file 0644 \"old\\n\"", kCaseEntry},
       How::kSizeLimit},
      {"WritableFileKeepsItsMode",
       "keep.dat",
       [] { put("keep.dat", "old\n", 0640); },
       std::nullopt,
       {kCaseEntry, "keep.dat: file 0640 \"the data\\n\""}},
      {"LongestNameIsReplaced",
       kLongName.c_str(),
       [] { put(kLongName.c_str(), "old\n", 0600); },
       std::nullopt,
       {kCaseEntry, kLongName + ": file 0600 \"the data\\n\""}},
      {"NewFileGetsTheUmasksMode",
       "new.dat",
       [] {},
       std::nullopt,
       {kCaseEntry, "new.dat: file 0644 \"the data\\n\""}},
      {"MissingFolderFails",
       "none/new.dat",
       [] {},
       "cannot write none/new.dat: No such file or directory",
       {kCaseEntry}},
      {"DirectoryFails",
       "sub",
       [] { ASSERT_EQ(::mkdir("sub", 0755), 0); },
       "cannot write sub: Is a directory",
       {kCaseEntry, "sub/"}},
      {"DashIsStandardOutput", "-", [] {}, std::nullopt, {kCaseEntry}, How::kStdoutPipe},
      // A link of /proc whose text ("pipe:[123]") is no path: the pipe is written into.
      {"DevStdoutOnAPipeIsWrittenInto",
       "/dev/stdout",
       [] {},
       std::nullopt,
       {kCaseEntry},
       How::kStdoutPipe},
      {"ClosedStandardOutputIsAFailureNotASignal",
       "-",
       [] {},
       "cannot write standard output: Broken pipe",
       {kCaseEntry},
       How::kStdoutClosed},
  };
}

std::string read_to_end(int fd) {
  std::string bytes;
  char chunk[65536];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) != 0) {
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Reads the FIFO until its writer has come and gone. Opened without waiting, before any writer,
// it reports neither data nor hang-up until a writer has opened it, so poll waits for one.
std::string read_fifo(int fd) {
  std::string bytes;
  char chunk[65536];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 20000);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return bytes + "<no writer within 20 s>";
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (got <= 0)
      return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

class OutputFileTest : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "lf-files-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
    dir_ = pattern;
    // Open to every user, so that an unprivileged writer meets only the files' own modes.
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
    old_umask_ = ::umask(022);
    put("case.m", kCaseText, 0644);
  }
  void TearDown() override {
    ::umask(old_umask_);
    fs::current_path(old_dir_);
    // A folder a row made read-only would keep its files from an unprivileged remove.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (!entry.is_symlink() && entry.is_directory())
        static_cast<void>(::chmod(entry.path().c_str(), 0755));
    }
    fs::remove_all(dir_);
  }

  fs::path dir_, old_dir_;
  mode_t old_umask_ = 0;
};

// The writer's result from a child, "=" when it wrote everything, "!" and the reason when not,
// "?" and a note when the child could not be set up as the row asks.
constexpr char kWrote = '=', kFailed = '!', kNotSetUp = '?';

TEST_P(OutputFileTest, LeavesEveryFileAsItShould) {
  const Row& row = GetParam();
  row.make();
  if (IsSkipped() || HasFatalFailure())
    return;

  int reader = -1;
  if (row.how == How::kFifoReader) {
    reader = ::open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
  }
  int result[2], out[2] = {-1, -1};
  ASSERT_EQ(::pipe(result), 0);
  if (row.how == How::kStdoutPipe || row.how == How::kStdoutClosed) {
    ASSERT_EQ(::pipe(out), 0);
    if (row.how == How::kStdoutClosed) {
      ::close(out[0]);
      out[0] = -1;
    }
  }
  const bool drop = row.how == How::kUnprivileged && ::geteuid() == 0;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    ::alarm(20);  // a writer that hangs ends with SIGALRM, which the test reports
    ::close(result[0]);
    if (reader >= 0)
      ::close(reader);  // else the child itself would be the FIFO's reader
    if (out[1] >= 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[1]);
      if (out[0] >= 0)
        ::close(out[0]);
    }
    if (row.how == How::kSizeLimit) {
      const rlimit limit{4, 4};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(4);
    }
    if (row.input == "-") {
      const int input = ::open("case.m", O_RDONLY);
      if (input < 0 || ::dup2(input, STDIN_FILENO) < 0)
        ::_exit(3);
      ::close(input);
    }
    std::string report;
    if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(test::kNobody) != 0 ||
                 ::setuid(test::kNobody) != 0)) {
      report = std::string(1, kNotSetUp) + "cannot become user " + std::to_string(test::kNobody) +
               ": " + std::strerror(errno);
    } else {
      const std::optional<std::string> why =
          write_output_file(row.output, row.text, row.input, "case file");
      report = why ? kFailed + *why : std::string(1, kWrote);
    }
    (void)!::write(result[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(result[1]);
  if (out[1] >= 0)
    ::close(out[1]);
  const std::string fifo_bytes = reader >= 0 ? read_fifo(reader) : std::string();
  const std::string out_bytes = out[0] >= 0 ? read_to_end(out[0]) : std::string();
  const std::string report = read_to_end(result[0]);
  ::close(result[0]);
  if (out[0] >= 0)
    ::close(out[0]);
  if (reader >= 0)
    ::close(reader);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the writer's child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  ASSERT_FALSE(report.empty());
  if (report[0] == kNotSetUp)
    GTEST_SKIP() << "a read-only file binds only an unprivileged user: " << report.substr(1);

  EXPECT_EQ(report[0] == kWrote ? std::nullopt : std::optional<std::string>(report.substr(1)),
            row.result);
  EXPECT_EQ(describe(), row.after);
  if (row.how == How::kFifoReader) {
    EXPECT_TRUE(fifo_bytes == row.text) << fifo_bytes.size() << " bytes of " << row.text.size();
  }
  if (row.how == How::kStdoutPipe) {
    EXPECT_EQ(out_bytes, row.text);
  }
}

INSTANTIATE_TEST_SUITE_P(OutputCases, OutputFileTest, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace lf
