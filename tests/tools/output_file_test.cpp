// The -o writer on every kind of file a user may name: each case checks what every file of the
// scratch folder holds afterwards (content, mode bits, owner, extended attributes, links still
// links, no temporary file). The writer runs in a child process, so that a hang or a signal is
// a failure of its own, so that its descriptors can be set up as a shell would, and so that as
// root it may run as an unprivileged user.

#include "tools/output_file.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/unprivileged.h"

namespace {

// Set in the writer's child: the first fsync, the temporary file's, sends this signal to the
// process, inside the window between the temporary file and the rename.
int g_signal_at_sync = 0;

}  // namespace

// Replaces the C library's for this test program, which the writer's library is linked into.
extern "C" int fsync(int fd) {
  if (const int sig = std::exchange(g_signal_at_sync, 0))
    ::kill(::getpid(), sig);  // delivered before kill returns
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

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

// The owner of a file when it is not the test's own user and group (" 65534:65534"), and its
// extended attributes of the user name space (" user.origin=lab").
std::string owner_and_attributes(const char* name, const struct stat& info) {
  std::string said;
  if (info.st_uid != ::geteuid() || info.st_gid != ::getegid())
    said.append(" ")
        .append(std::to_string(info.st_uid))
        .append(":")
        .append(std::to_string(info.st_gid));
  char keys[1024];
  const ssize_t size = ::llistxattr(name, keys, sizeof keys);
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(keys + at)) + 1) {
    if (std::strncmp(keys + at, "user.", 5) != 0)
      continue;
    char value[256];
    const ssize_t got = ::lgetxattr(name, keys + at, value, sizeof value);
    said.append(" ").append(keys + at).append("=");
    said.append(got < 0 ? std::string("?") : std::string(value, static_cast<std::size_t>(got)));
  }
  return said;
}

// Every entry under the working directory, sorted: "name: file 0640 \"text\"" (then the owner
// and attributes, when there are any to say), "name -> target", "name: fifo",
// "name: character device 1,7", "name/".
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
      entries.push_back(name + ": file " + mode + " \"" + read_all(entry.path()) + "\"" +
                        owner_and_attributes(entry.path().c_str(), info));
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
  std::string output;                 // the -o argument
  std::function<void()> make;         // makes the row's files in the scratch folder
  std::optional<std::string> result;  // the writer's failure, or the signal the child ended by
  std::vector<std::string> after;     // every entry of the scratch folder afterwards
  How how = How::kPlain;
  std::string text = "the data\n";
  std::string input = "case.m";                      // "-": standard input, on case.m
  std::optional<std::string> notice = std::nullopt;  // what the writer says beside
  // In the child, around the writer: its descriptors set up as a shell would, and what the
  // shell writes after it.
  std::function<void()> before = [] {};
  std::function<void()> after_write = [] {};
  int signal = 0;  // sent inside the window: the child then ends by it, unless it ignores it
};

// Failures name the row, not its bytes.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// The longest name a folder takes: the temporary file beside it must still fit.
const std::string kLongName(255, 'n');

// More than a pipe's buffer holds, so that a writer left non-blocking would fail with EAGAIN.
const std::string kLongText(1 << 18, 'x');

// Opens `name` with `flags` on descriptor `fd` of the writer's child.
void on_descriptor(const char* name, int flags, int fd) {
  const int opened = ::open(name, flags, 0644);
  if (opened < 0 || ::dup2(opened, fd) < 0)
    ::_exit(5);
  ::close(opened);
}

// A row that needs root to make its files (chown) or to run the writer as another user.
void as_root_only() {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can give a file to another user, as in CI";
}

// Gives `name` the file attribute `flag` (FS_APPEND_FL: chattr +a, FS_IMMUTABLE_FL: +i), or
// clears it, through the ioctl that chattr uses. Whether it could.
bool set_attribute(const char* name, long flag, bool on = true) {
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  long flags = 0;
  bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | flag : flags & ~flag;
  set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  const int error = errno;
  if (fd >= 0)
    ::close(fd);
  errno = error;
  return set;
}

// A row whose file or folder must be append-only or immutable.
void with_attribute(const char* name, long flag) {
  if (!set_attribute(name, flag))
    GTEST_SKIP() << "the scratch folder's file system takes no append-only or immutable "
                    "attribute (tmpfs has none; ext4 has), or setting one needs root: "
                 << std::strerror(errno);
}

std::string in_place(const std::string& why) {
  return why + ": written in place, not replaced";
}

std::string ended_by(int sig) {
  return "ended by signal " + std::to_string(sig);
}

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
       "the output case.m is the case file on standard input",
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
      // Replacing takes a new file in the folder: in a folder that takes none, a file the user
      // may write is written in place, as a shell would, and the notice says why.
      {.name = "FolderTakingNoNewFileWritesInPlace",
       .output = "ro/keep.dat",
       .make =
           [] {
             ASSERT_EQ(::mkdir("ro", 0755), 0);
             put("ro/keep.dat", "old\n", 0666);
             ASSERT_EQ(::chmod("ro", 0555), 0);
           },
       .result = std::nullopt,
       .after = {kCaseEntry, "ro/", "ro/keep.dat: file 0666 \"the data\\n\""},
       .how = How::kUnprivileged,
       .notice = in_place("ro/keep.dat is in a folder that takes no new file")},
      // In a sticky folder (/tmp) another user's file may be written but not replaced.
      {.name = "StickyFolderFileOfAnotherUserIsWrittenInPlace",
       .output = "sticky/theirs.dat",
       .make =
           [] {
             as_root_only();
             ASSERT_EQ(::mkdir("sticky", 0755), 0);
             ASSERT_EQ(::chmod("sticky", 01777), 0);
             put("sticky/theirs.dat", "old\n", 0666);
           },
       .result = std::nullopt,
       .after = {kCaseEntry, "sticky/", "sticky/theirs.dat: file 0666 \"the data\\n\""},
       .how = How::kUnprivileged,
       .notice = in_place("sticky/theirs.dat belongs to another user")},
      // A new file would leave the other names with the old bytes.
      {.name = "HardLinkedFileIsWrittenInPlace",
       .output = "linked.dat",
       .make =
           [] {
             put("linked.dat", "old\n", 0640);
             ASSERT_EQ(::link("linked.dat", "other.dat"), 0);
           },
       .result = std::nullopt,
       .after = {kCaseEntry, "linked.dat: file 0640 \"the data\\n\"",
                 "other.dat: file 0640 \"the data\\n\""},
       .notice = in_place("linked.dat has other hard links")},
      {.name = "RootKeepsTheOwnerAndGroup",
       .output = "theirs.dat",
       .make =
           [] {
             as_root_only();
             put("theirs.dat", "old\n", 0600);
             ASSERT_EQ(::chown("theirs.dat", test::kNobody, test::kNobody), 0);
           },
       .result = std::nullopt,
       .after = {kCaseEntry, "theirs.dat: file 0600 \"the data\\n\" 65534:65534"}},
      {.name = "ExtendedAttributesAreCopied",
       .output = "tagged.dat",
       .make =
           [] {
             put("tagged.dat", "old\n", 0644);
             if (::setxattr("tagged.dat", "user.origin", "lab", 3, 0) != 0)
               GTEST_SKIP() << "the scratch folder's file system takes no user attributes: "
                            << std::strerror(errno);
           },
       .result = std::nullopt,
       .after = {kCaseEntry, "tagged.dat: file 0644 \"the data\\n\" user.origin=lab"}},
      // An append-only folder takes a new file but lets none be renamed or removed: known
      // before a temporary file is made, which would stay there for good.
      {.name = "AppendOnlyFolderWritesInPlaceAndLeavesNothing",
       .output = "log/keep.dat",
       .make =
           [] {
             ASSERT_EQ(::mkdir("log", 0755), 0);
             put("log/keep.dat", "old\n", 0640);
             with_attribute("log", FS_APPEND_FL);
           },
       .result = std::nullopt,
       .after = {kCaseEntry, "log/", "log/keep.dat: file 0640 \"the data\\n\""},
       .notice = in_place("log/keep.dat is in an append-only folder")},
      {.name = "AppendOnlyFolderTakesANewFileDirectly",
       .output = "log/new.dat",
       .make =
           [] {
             ASSERT_EQ(::mkdir("log", 0755), 0);
             with_attribute("log", FS_APPEND_FL);
           },
       .result = std::nullopt,
       .after = {kCaseEntry, "log/", "log/new.dat: file 0644 \"the data\\n\""},
       .notice = "log/new.dat is in an append-only folder: written directly, not through a "
                 "temporary file"},
      {.name = "ImmutableFolderWritesInPlace",
       .output = "frozen/keep.dat",
       .make =
           [] {
             ASSERT_EQ(::mkdir("frozen", 0755), 0);
             put("frozen/keep.dat", "old\n", 0640);
             with_attribute("frozen", FS_IMMUTABLE_FL);
           },
       .result = std::nullopt,
       .after = {kCaseEntry, "frozen/", "frozen/keep.dat: file 0640 \"the data\\n\""},
       .notice = in_place("frozen/keep.dat is in an immutable folder")},
      // Neither truncated nor replaced, an append-only file is refused untouched, and so is
      // an immutable one, each for its own reason.
      {"AppendOnlyFileIsRefusedUntouched",
       "af.dat",
       [] {
         put("af.dat", "old\n", 0644);
         with_attribute("af.dat", FS_APPEND_FL);
       },
       "af.dat is append-only: it may be neither replaced nor truncated",
       {"af.dat: file 0644 \"old\\n\"", kCaseEntry}},
      {"ImmutableFileIsRefusedUntouched",
       "im.dat",
       [] {
         put("im.dat", "old\n", 0644);
         with_attribute("im.dat", FS_IMMUTABLE_FL);
       },
       "im.dat is immutable: it may not be written",
       {kCaseEntry, "im.dat: file 0644 \"old\\n\""}},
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
      // Named by a descriptor, the input is the input all the same.
      {.name = "InputOnStandardInputNamedByDevStdin",
       .output = "/dev/stdin",
       .make = [] {},
       .result = "the output /dev/stdin is the case file on standard input",
       .after = {kCaseEntry},
       .input = "-"},
      {.name = "InputBehindStandardOutput",
       .output = "/dev/stdout",
       .make = [] {},
       .result = "the output /dev/stdout is the case file case.m",
       .after = {kCaseEntry},
       .before = [] { on_descriptor("case.m", O_WRONLY | O_APPEND, STDOUT_FILENO); }},
      // `tool case.m >> case.m` and `tool case.m 1<> case.m`: standard output is the input.
      {.name = "StandardOutputAppendingToTheInput",
       .output = "-",
       .make = [] {},
       .result = "standard output is the case file case.m",
       .after = {kCaseEntry},
       .before = [] { on_descriptor("case.m", O_WRONLY | O_APPEND, STDOUT_FILENO); }},
      {.name = "StandardOutputOpenOnTheInputToReadAndWrite",
       .output = "-",
       .make = [] {},
       .result = "standard output is the case file case.m",
       .after = {kCaseEntry},
       .before = [] { on_descriptor("case.m", O_RDWR, STDOUT_FILENO); }},
      // `cat case.m | tool - -o /dev/stdin`: the pipe's read end, which was the input.
      {.name = "PipeOnStandardInputNamedByDevStdin",
       .output = "/dev/stdin",
       .make = [] {},
       .result = "the output /dev/stdin is the case file on standard input",
       .after = {kCaseEntry},
       .input = "-",
       .before =
           [] {
             int ends[2];
             if (::pipe(ends) != 0 || ::dup2(ends[0], STDIN_FILENO) < 0)
               ::_exit(5);
             ::close(ends[0]);
             ::close(ends[1]);
           }},
      {.name = "FifoNamedAsInputAndOutput",
       .output = "fifo",
       .make = [] { ASSERT_EQ(::mkfifo("fifo", 0644), 0); },
       .result = "the output fifo is the case file fifo",
       .after = {kCaseEntry, "fifo: fifo"},
       .input = "fifo"},
      // "-" is standard input only: a file of that name is no input.
      {.name = "FileNamedDashIsNotTheInput",
       .output = "./-",
       .make = [] { put("-", "old\n", 0644); },
       .result = std::nullopt,
       .after = {"-: file 0644 \"the data\\n\"", kCaseEntry},
       .input = "-"},
      // A descriptor is written through, as a shell's redirection: `>> log.txt` appends ...
      {.name = "AppendingStandardOutputKeepsTheOldLines",
       .output = "/dev/stdout",
       .make = [] { put("log.txt", "old\n", 0644); },
       .result = std::nullopt,
       .after = {kCaseEntry, "log.txt: file 0644 \"old\\nthe data\\n\""},
       .before = [] { on_descriptor("log.txt", O_WRONLY | O_APPEND, STDOUT_FILENO); }},
      {.name = "AppendingStandardErrorKeepsTheOldLines",
       .output = "/dev/stderr",
       .make = [] { put("err.log", "old\n", 0644); },
       .result = std::nullopt,
       .after = {kCaseEntry, "err.log: file 0644 \"old\\nthe data\\n\""},
       .before = [] { on_descriptor("err.log", O_WRONLY | O_APPEND, STDERR_FILENO); }},
      // ... and `{ echo h; tool -o /dev/stdout; echo f; } > p.txt` holds all three.
      {.name = "StandardOutputIsWrittenAtItsPosition",
       .output = "/dev/stdout",
       .make = [] {},
       .result = std::nullopt,
       .after = {kCaseEntry, "p.txt: file 0644 \"h\\nthe data\\nf\\n\""},
       .before =
           [] {
             on_descriptor("p.txt", O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
             (void)!::write(STDOUT_FILENO, "h\n", 2);
           },
       .after_write = [] { (void)!::write(STDOUT_FILENO, "f\n", 2); }},
      {.name = "LinkToADescriptorIsTheDescriptor",
       .output = "out",
       .make =
           [] {
             put("log.txt", "old\n", 0644);
             ASSERT_EQ(::symlink("/dev/fd/50", "out"), 0);
           },
       .result = std::nullopt,
       .after = {kCaseEntry, "log.txt: file 0644 \"old\\nthe data\\n\"", "out -> /dev/fd/50"},
       .before = [] { on_descriptor("log.txt", O_WRONLY | O_APPEND, 50); }},
      // The link of /proc reads "/.../gone.txt (deleted)": no file of that name is made.
      {.name = "DeletedFileBehindADescriptorIsWrittenThrough",
       .output = "/proc/self/fd/50",
       .make = [] {},
       .result = std::nullopt,
       .after = {kCaseEntry},
       .before =
           [] {
             on_descriptor("gone.txt", O_WRONLY | O_CREAT, 50);
             ::unlink("gone.txt");
           }},
      {.name = "ClosedDescriptorFails",
       .output = "/dev/fd/57",
       .make = [] {},
       .result = "cannot write /dev/fd/57: Bad file descriptor",
       .after = {kCaseEntry},
       .before = [] { ::close(57); }},
      // A signal while the temporary file exists removes it; the old file stays whole.
      {.name = "SigintLeavesNoTemporaryFile",
       .output = "keep.dat",
       .make = [] { put("keep.dat", "old\n", 0640); },
       .result = ended_by(SIGINT),
       .after = {kCaseEntry, "keep.dat: file 0640 \"old\\n\""},
       .signal = SIGINT},
      {.name = "SigtermLeavesNoTemporaryFile",
       .output = "keep.dat",
       .make = [] { put("keep.dat", "old\n", 0640); },
       .result = ended_by(SIGTERM),
       .after = {kCaseEntry, "keep.dat: file 0640 \"old\\n\""},
       .signal = SIGTERM},
      {.name = "SighupLeavesNoTemporaryFile",
       .output = "new.dat",
       .make = [] {},
       .result = ended_by(SIGHUP),
       .after = {kCaseEntry},
       .signal = SIGHUP},
      // As under nohup: the writer does not make an ignored signal end the process.
      {.name = "IgnoredSignalStaysIgnored",
       .output = "keep.dat",
       .make = [] { put("keep.dat", "old\n", 0640); },
       .result = std::nullopt,
       .after = {kCaseEntry, "keep.dat: file 0640 \"the data\\n\""},
       .before = [] { static_cast<void>(std::signal(SIGHUP, SIG_IGN)); },
       .signal = SIGHUP},
      // A name in a message is escaped as a file's bytes are, and cut.
      {.name = "NameInAMessageIsEscapedAndCut",
       .output = "none/a\nb\x1b[2J" + std::string(100, 'n'),
       .make = [] {},
       .result = "cannot write none/a\\x0Ab\\x1B[2J" + std::string(62, 'n') +
                 "...: No such file or directory",
       .after = {kCaseEntry}},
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
    // A folder a row made read-only would keep its files from an unprivileged remove, and
    // an append-only or immutable file or folder from any remove.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (!entry.is_symlink() && (entry.is_directory() || entry.is_regular_file()))
        static_cast<void>(
            set_attribute(entry.path().c_str(), FS_APPEND_FL | FS_IMMUTABLE_FL, false));
      if (!entry.is_symlink() && entry.is_directory())
        static_cast<void>(::chmod(entry.path().c_str(), 0755));
    }
    fs::remove_all(dir_);
  }

  fs::path dir_, old_dir_;
  mode_t old_umask_ = 0;
};

// The writer's result from a child, "=" when it wrote everything, "!" and the reason when not,
// then a newline and its notice; "?" and a note when the child could not be set up as the row
// asks.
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
    // As the tools do before they write.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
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
    row.before();
    std::string report;
    if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(test::kNobody) != 0 ||
                 ::setuid(test::kNobody) != 0)) {
      report = std::string(1, kNotSetUp) + "cannot become user " + std::to_string(test::kNobody) +
               ": " + std::strerror(errno);
    } else {
      g_signal_at_sync = row.signal;
      const OutputWrite wrote = write_output_file(row.output, row.text, {{row.input, "case file"}});
      report = wrote.failure ? kFailed + *wrote.failure : std::string(1, kWrote);
      report.append("\n").append(wrote.notice.value_or(""));
      row.after_write();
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
  if (row.signal != 0 && WIFSIGNALED(status)) {
    EXPECT_EQ(report, "");
    EXPECT_EQ(std::optional<std::string>(ended_by(WTERMSIG(status))), row.result);
    EXPECT_EQ(describe(), row.after);
    return;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the writer's child " << (WIFSIGNALED(status) ? ended_by(WTERMSIG(status)) : "failed");
  ASSERT_FALSE(report.empty());
  if (report[0] == kNotSetUp)
    GTEST_SKIP() << "a read-only file binds only an unprivileged user: " << report.substr(1);

  const std::size_t notice = report.find('\n');
  ASSERT_NE(notice, std::string::npos) << report;
  EXPECT_EQ(
      report[0] == kWrote ? std::nullopt : std::optional<std::string>(report.substr(1, notice - 1)),
      row.result);
  EXPECT_EQ(notice + 1 == report.size() ? std::nullopt
                                        : std::optional<std::string>(report.substr(notice + 1)),
            row.notice);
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
