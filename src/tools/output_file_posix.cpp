// The -o writer: standard output and the other open descriptors written through, files written
// into (devices, FIFOs), files replaced by a rename (regular files, new files) or written in
// place where a rename would lose something, with the refusals that keep the inputs and
// read-only files.

#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "files/posix_file.h"
#include "tools/shown.h"

namespace lf {

namespace {

// The chain of symbolic links a name may pass through before it counts as a loop (the
// kernel's own bound for a path).
constexpr int kMaxLinks = 40;

// The folder part of `name` with its final slash ("a/b" -> "a/", "b" -> ""), so that a
// relative link target or a temporary file's name is simply appended to it.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string cannot_write(const std::string& path, std::string_view reason) {
  return "cannot write " + shown(path) + ": " + std::string(reason);
}

OutputWrite failed(std::string why) {
  return {std::move(why), std::nullopt};
}

// The descriptor that `name` is the entry of in the process's own descriptor folder
// (/proc/self/fd, where /dev/fd and /dev/stdout lead), or -1. Its link's text names the file
// the descriptor was opened on, which may be a pipe, deleted, or open to append: the
// descriptor is what the user meant, not that file.
int descriptor_named(const std::string& name) {
  const std::string folder = folder_of(name);
  const std::string entry = name.substr(folder.size());
  if (entry.empty() || entry.size() > 9 || entry.find_first_not_of("0123456789") != entry.npos)
    return -1;
  char real[PATH_MAX];
  if (::realpath(folder.empty() ? "." : folder.c_str(), real) == nullptr)
    return -1;
  // Resolved as the folder is, not spelt from getpid(): /proc may number processes as
  // another name space does.
  for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    char own_real[PATH_MAX];
    if (::realpath(own, own_real) != nullptr && std::strcmp(real, own_real) == 0)
      return std::atoi(entry.c_str());
  }
  return -1;
}

// What `path` names once its final symbolic links are followed.
struct Target {
  std::string name;     // the last name of the chain: the file to write or create
  int descriptor = -1;  // the open descriptor the chain leads to, if it does
  bool exists = false;  // false when the chain (or the name itself) dangles
  struct stat info {};  // of `name`, when it exists
};

// Follows the links by hand rather than letting open() do it: the file that is replaced must
// be the one at the end of the chain, not the link. Returns 0 or the errno value.
int resolve(const std::string& path, Target& target) {
  target.name = path;
  for (int hops = 0;; ++hops) {
    if ((target.descriptor = descriptor_named(target.name)) >= 0)
      return 0;
    if (::lstat(target.name.c_str(), &target.info) != 0) {
      if (errno != ENOENT)
        return errno;
      target.exists = false;
      return 0;
    }
    if (!S_ISLNK(target.info.st_mode)) {
      target.exists = true;
      return 0;
    }
    if (hops == kMaxLinks)
      return ELOOP;
    std::string link(static_cast<std::size_t>(target.info.st_size) + 1, '\0');
    while (true) {
      const ssize_t got = ::readlink(target.name.c_str(), link.data(), link.size());
      if (got < 0)
        return errno;
      if (static_cast<std::size_t>(got) < link.size()) {
        link.resize(static_cast<std::size_t>(got));
        break;
      }
      link.resize(link.size() * 2);  // the link changed since lstat: try a larger buffer
    }
    target.name = !link.empty() && link[0] == '/' ? link : folder_of(target.name) + link;
  }
}

// The refusal when `output` (the file behind the output `named`, "the output X" or "standard
// output") is one of the inputs.
std::optional<std::string> input_refusal(const std::string& named, const struct stat& output,
                                         const std::vector<InputFile>& inputs) {
  for (const InputFile& input : inputs) {
    const bool standard = input.path == "-";
    struct stat read {};
    if ((standard ? ::fstat(STDIN_FILENO, &read) : ::stat(input.path.c_str(), &read)) != 0)
      continue;
    // Two nodes of one disk are one disk. A pipe or FIFO that was read is one too: its read
    // end takes no bytes, and through its name they would go to its next reader, not back.
    const bool same = S_ISBLK(read.st_mode)
                          ? S_ISBLK(output.st_mode) && read.st_rdev == output.st_rdev
                          : (S_ISREG(read.st_mode) || S_ISFIFO(read.st_mode)) &&
                                read.st_dev == output.st_dev && read.st_ino == output.st_ino;
    if (same) {
      return named + " is the " + input.kind + " " +
             (standard ? std::string("on standard input") : shown(input.path));
    }
  }
  return std::nullopt;
}

// Writes all of `text` through a descriptor the process holds, waiting for room when it was
// left non-blocking. Returns 0 or the errno value.
int write_through(int fd, std::string_view text) {
  return write_all(fd, text.data(), text.size(), true);
}

// Writes into `name`, a file that is not a regular file (of `mode`), as `>` in a shell would,
// but without waiting for a FIFO's reader: a FIFO nobody reads would hang the tool.
std::optional<std::string> write_into(const std::string& path, const std::string& name, mode_t mode,
                                      std::string_view text) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENXIO && S_ISFIFO(mode))
      return cannot_write(path, "no process reads the FIFO");
    if (error == ENXIO && S_ISSOCK(mode))
      return cannot_write(path, "it is a socket, which is not opened as a file");
    return cannot_write(path, std::strerror(error));
  }
  struct stat opened {};
  int error = 0;
  if (::fstat(fd, &opened) != 0) {
    error = errno;
  } else if (S_ISREG(opened.st_mode)) {
    // Written into without truncation, a regular file would keep a tail of its old bytes.
    ::close(fd);
    return cannot_write(path, "it became a regular file while being opened");
  }
  const int flags = error == 0 ? ::fcntl(fd, F_GETFL) : -1;
  if (error == 0 && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
    error = errno;
  if (error == 0)
    error = write_all(fd, text.data(), text.size());
  if (::close(fd) != 0 && error == 0 && errno != EINTR)
    error = errno;
  if (error != 0)
    return cannot_write(path, std::strerror(error));
  return std::nullopt;
}

// Writes over the existing regular file as a shell's `>` does, keeping its inode and with it
// its links, owner and attributes; `why` is the notice's reason. With `fresh`, creates the file,
// which does not exist yet, and writes it: where a temporary file could be made but never
// renamed or removed (an append-only folder). A failure leaves the file partly written.
OutputWrite write_in_place(const std::string& path, const Target& target, std::string_view text,
                           std::string_view why, bool fresh = false) {
  OutputWrite result;
  result.notice = shown(path) + " " + std::string(why) +
                  (fresh ? ": written directly, not through a temporary file"
                         : ": written in place, not replaced");
  const int fd =
      ::open(target.name.c_str(),
             O_WRONLY | (fresh ? O_CREAT | O_EXCL : O_TRUNC) | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    result.failure = cannot_write(path, std::strerror(errno));
    return result;
  }
  int error = write_all(fd, text.data(), text.size());
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL)
    error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR)
    error = errno;
  if (error != 0)
    result.failure = cannot_write(path, std::strerror(error));
  return result;
}

// The temporary file's name while it exists, for the signal handler to remove. Set and
// cleared with the signals blocked, so that the handler never sees half of it.
char g_temp_name[PATH_MAX];
volatile std::sig_atomic_t g_temp_exists = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the temporary file, then ends the process by the signal as it would have ended.
void remove_temp_and_end(int sig) {
  if (g_temp_exists != 0)
    static_cast<void>(::unlink(g_temp_name));
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  static_cast<void>(::sigaction(sig, &plain, nullptr));
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, sig);
  static_cast<void>(::sigprocmask(SIG_UNBLOCK, &own, nullptr));
  static_cast<void>(::raise(sig));
}

// Blocks the ending signals while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigemptyset(&all);
    for (const int sig : kEndingSignals)
      sigaddset(&all, sig);
    static_cast<void>(::sigprocmask(SIG_BLOCK, &all, &old_));
  }
  ~SignalsHeld() { static_cast<void>(::sigprocmask(SIG_SETMASK, &old_, nullptr)); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// The temporary file beside the target: while this lives, an ending signal the process does not
// ignore removes the file before the process ends; gone with this object, the file is too.
class TemporaryFile {
 public:
  TemporaryFile() {
    struct sigaction remove {};
    remove.sa_handler = remove_temp_and_end;
    sigemptyset(&remove.sa_mask);
    for (const int sig : kEndingSignals)
      sigaddset(&remove.sa_mask, sig);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      installed_[i] = ::sigaction(kEndingSignals[i], nullptr, &old_[i]) == 0 &&
                      ((old_[i].sa_flags & SA_SIGINFO) != 0 || old_[i].sa_handler != SIG_IGN) &&
                      ::sigaction(kEndingSignals[i], &remove, nullptr) == 0;
    }
  }
  ~TemporaryFile() {
    remove();
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (installed_[i])
        static_cast<void>(::sigaction(kEndingSignals[i], &old_[i], nullptr));
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates `name`, which must not exist yet. Returns the descriptor, or -1 and errno.
  int create(const std::string& name) {
    if (name.size() >= sizeof g_temp_name) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int error = 0;
    int fd = -1;
    {
      SignalsHeld held;
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      error = errno;
      if (fd >= 0) {
        std::memcpy(g_temp_name, name.c_str(), name.size() + 1);
        g_temp_exists = 1;
      }
    }
    errno = error;
    return fd;
  }
  // Renames the file to `target`. Returns 0 or the errno value.
  int rename_to(const std::string& target) {
    SignalsHeld held;
    if (::rename(g_temp_name, target.c_str()) != 0)
      return errno;
    g_temp_exists = 0;
    return 0;
  }
  void remove() {
    SignalsHeld held;
    if (g_temp_exists != 0)
      static_cast<void>(::unlink(g_temp_name));
    g_temp_exists = 0;
  }

 private:
  struct sigaction old_[std::size(kEndingSignals)]{};
  bool installed_[std::size(kEndingSignals)]{};
};

// Reads one extended attribute (or the list of names, for an empty `key`) of `name` into
// `value`. Returns 0 or the errno value.
int read_attribute(const char* name, const char* key, std::string& value) {
  while (true) {
    const ssize_t size = *key ? ::getxattr(name, key, nullptr, 0) : ::listxattr(name, nullptr, 0);
    if (size < 0)
      return errno;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = *key ? ::getxattr(name, key, value.data(), value.size())
                             : ::listxattr(name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE)  // grown since the size was asked: ask again
      return errno;
  }
}

// Gives `fd` the extended attributes of `name`. Returns 0, or the errno value of the first that
// cannot be read or given; a file system that has none (ENOTSUP) is no failure.
int copy_attributes(const char* name, int fd) {
  std::string keys;
  if (const int error = read_attribute(name, "", keys))
    return error == ENOTSUP ? 0 : error;
  std::string value;
  for (std::size_t at = 0; at < keys.size(); at = keys.find('\0', at) + 1) {
    const char* key = keys.c_str() + at;
    if (const int error = read_attribute(name, key, value)) {
      if (error == ENODATA)  // removed since the list was read
        continue;
      return error;
    }
    if (::fsetxattr(fd, key, value.data(), value.size(), 0) != 0 && errno != ENOTSUP)
      return errno;
  }
  return 0;
}

bool refused(int error) {
  return error == EPERM || error == EACCES;
}

// The file attributes (chattr) that bind the writer: an append-only file may be neither
// truncated nor replaced, an immutable one not written at all, and an append-only folder takes
// a new file but lets none be removed or renamed, the temporary file included. None where the
// file system has no such attributes.
struct FileAttributes {
  bool append_only = false, immutable = false;
};

FileAttributes file_attributes(const std::string& name) {
  struct statx x {};
  if (::statx(AT_FDCWD, name.empty() ? "." : name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &x) !=
      0)
    return {};
  const auto has = [&](std::uint64_t attribute) {
    return (x.stx_attributes_mask & attribute) != 0 && (x.stx_attributes & attribute) != 0;
  };
  return {has(STATX_ATTR_APPEND), has(STATX_ATTR_IMMUTABLE)};
}

// Replaces (or creates) a regular file through a temporary file beside it, so that the file
// holds either its old bytes or the whole text, on disk, whatever fails when; or writes it in
// place where a new file could not be what the old one is.
// What is decided before a temporary file is made, which could then not be taken away: a
// target that may not be replaced is refused, one that must keep its inode is written in place.
std::optional<OutputWrite> without_replacing(const std::string& path, const Target& target,
                                             std::string_view text, const std::string& folder) {
  if (target.exists) {
    const FileAttributes own = file_attributes(target.name);
    if (own.immutable)
      return failed(shown(path) + " is immutable: it may not be written");
    if (own.append_only)
      return failed(shown(path) + " is append-only: it may be neither replaced nor truncated");
  }
  if (target.exists && ::access(target.name.c_str(), W_OK) != 0)
    return failed(cannot_write(path, std::strerror(errno)));  // rename would ignore the mode
  if (target.exists && target.info.st_nlink > 1)
    return write_in_place(path, target, text, "has other hard links");
  const FileAttributes room = file_attributes(folder);
  if (room.immutable && target.exists)
    return write_in_place(path, target, text, "is in an immutable folder");
  if (room.append_only) {
    return target.exists ? write_in_place(path, target, text, "is in an append-only folder")
                         : write_in_place(path, target, text, "is in an append-only folder", true);
  }
  return std::nullopt;
}

// The temporary file beside the target, its descriptor; or below 0 with `outcome` set: the
// failure, or the write in place where the folder takes no new file.
int create_beside(TemporaryFile& temp, const std::string& path, const Target& target,
                  std::string_view text, const std::string& folder,
                  std::optional<OutputWrite>& outcome) {
  // Kept short enough that the temporary name fits where the target's name does.
  const std::string base = target.name.substr(folder.size()).substr(0, 200);
  for (int attempt = 0;; ++attempt) {
    const int fd = temp.create(folder + "." + base + ".new-" + std::to_string(::getpid()) + "-" +
                               std::to_string(attempt));
    if (fd >= 0)
      return fd;
    if (errno == EEXIST && attempt < 100)
      continue;  // a name of an earlier run or of another process: the next one
    const int error = errno;
    if (target.exists && refused(error)) {
      outcome = write_in_place(path, target, text, "is in a folder that takes no new file");
    } else if (target.exists) {
      outcome =
          failed(cannot_write(path, "the file that replaces it cannot be created in its folder " +
                                        shown(folder.empty() ? std::string(".") : folder) + ": " +
                                        std::strerror(error)));
    } else {
      outcome = failed(cannot_write(path, std::strerror(error)));
    }
    return -1;
  }
}

// The old file's owner and group first (a change of owner clears the set-id bits), then its
// bits, then its attributes (an access list among them is the bits' fine print), all given to
// the new file before its text goes in, so that the bytes are never readable beyond what the
// old file allowed. 0 or the error; `in_place` says why the file is to be written in place
// instead, where the error is one that a write in place does not meet.
int take_over_rights(int fd, const Target& target, std::string_view& in_place) {
  struct stat made {};
  if (::fstat(fd, &made) != 0)
    return errno;
  if ((made.st_uid != target.info.st_uid || made.st_gid != target.info.st_gid) &&
      ::fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {
    const int error = errno;
    if ((refused(error) || error == EINVAL) && made.st_uid != target.info.st_uid)
      in_place = "belongs to another user";
    else if (refused(error) || error == EINVAL)
      in_place = "has a group that a new file cannot be given";
    return error;
  }
  if (::fchmod(fd, target.info.st_mode & 07777) != 0)
    return errno;
  const int error = copy_attributes(target.name.c_str(), fd);
  if (error != 0 && refused(error))
    in_place = "has extended attributes that a new file cannot be given";
  return error;
}

// The rename is durable only once the folder is. A folder that cannot be opened for reading
// (write and search rights only) or a file system without folder syncs (EINVAL) is no failure:
// the file is in place.
OutputWrite sync_folder(const std::string& path, const std::string& folder) {
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return {};
  const int error = ::fsync(dir) != 0 && errno != EINVAL ? errno : 0;
  ::close(dir);
  if (error != 0)
    return failed(cannot_write(
        path,
        std::string("the folder could not be synced after the rename: ") + std::strerror(error)));
  return {};
}

OutputWrite replace(const std::string& path, const Target& target, std::string_view text) {
  const std::string folder = folder_of(target.name);
  if (std::optional<OutputWrite> decided = without_replacing(path, target, text, folder))
    return *std::move(decided);
  TemporaryFile temp;
  std::optional<OutputWrite> outcome;
  const int fd = create_beside(temp, path, target, text, folder, outcome);
  if (fd < 0)
    return *std::move(outcome);
  std::string_view in_place;
  int error = target.exists ? take_over_rights(fd, target, in_place) : 0;
  if (error == 0)
    error = write_all(fd, text.data(), text.size());
  // A write by a user without the privilege clears the set-id bits again.
  if (error == 0 && target.exists && (target.info.st_mode & (S_ISUID | S_ISGID)) != 0 &&
      ::fchmod(fd, target.info.st_mode & 07777) != 0)
    error = errno;
  if (error == 0 && ::fsync(fd) != 0)
    error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR)
    error = errno;
  if (error == 0 && (error = temp.rename_to(target.name)) != 0 && target.exists && refused(error))
    in_place = "is in a folder that lets no other file replace it";
  if (error != 0) {
    temp.remove();
    if (!in_place.empty())
      return write_in_place(path, target, text, in_place);
    return failed(cannot_write(path, std::strerror(error)));
  }
  return sync_folder(path, folder);
}

}  // namespace

void remove_temporary_output() {
  if (g_temp_exists != 0)
    static_cast<void>(::unlink(g_temp_name));
  g_temp_exists = 0;
}

OutputWrite write_output_file(const std::string& path, std::string_view text,
                              const std::vector<InputFile>& inputs) {
  if (path == "-") {
    // As for a named output: `tool case.m >> case.m` would grow the case by its own data.
    struct stat output {};
    if (::fstat(STDOUT_FILENO, &output) == 0) {
      if (std::optional<std::string> refusal = input_refusal("standard output", output, inputs))
        return failed(std::move(*refusal));
    }
    if (const int error = write_through(STDOUT_FILENO, text))
      return failed(std::string("cannot write standard output: ") + std::strerror(error));
    return {};
  }
  Target target;
  if (const int error = resolve(path, target))
    return failed(cannot_write(path, std::strerror(error)));
  struct stat output {};
  const bool exists = target.descriptor >= 0 ? ::fstat(target.descriptor, &output) == 0
                                             : ::stat(path.c_str(), &output) == 0;
  if (exists) {
    if (std::optional<std::string> refusal =
            input_refusal("the output " + shown(path), output, inputs))
      return failed(std::move(*refusal));
  }
  if (target.descriptor >= 0) {
    if (!exists)
      return failed(cannot_write(path, std::strerror(EBADF)));
    if (const int error = write_through(target.descriptor, text))
      return failed(cannot_write(path, std::strerror(error)));
    return {};
  }
  // Written into, a file is opened through its links as a shell opens it: /proc/PID/fd/N of
  // another process names a pipe by a link whose text is no path to follow by hand.
  if (exists && !S_ISREG(output.st_mode))
    return {write_into(path, path, output.st_mode, text), std::nullopt};
  // Changed since the stat above: written into all the same, never replaced.
  if (target.exists && !S_ISREG(target.info.st_mode))
    return {write_into(path, target.name, target.info.st_mode, text), std::nullopt};
  return replace(path, target, text);
}

}  // namespace lf
