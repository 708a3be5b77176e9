// The -o writer: standard output, files written into (devices, FIFOs) and files replaced by a
// rename (regular files, new files), with the refusals that keep the input and read-only files.

#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "files/posix_file.h"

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

// What `path` names once its final symbolic links are followed.
struct Target {
  std::string name;     // the last name of the chain: the file to write or create
  bool exists = false;  // false when the chain (or the name itself) dangles
  struct stat info {};  // of `name`, when it exists
};

// Follows the links by hand rather than letting open() do it: the file that is replaced must
// be the one at the end of the chain, not the link. Returns 0 or the errno value.
int resolve(const std::string& path, Target& target) {
  target.name = path;
  for (int hops = 0;; ++hops) {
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

std::string cannot_write(const std::string& path, std::string_view reason) {
  return "cannot write " + path + ": " + std::string(reason);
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

// Replaces (or creates) a regular file through a temporary file beside it, so that the file
// holds either its old bytes or the whole text, on disk, whatever fails when.
std::optional<std::string> replace(const std::string& path, const Target& target,
                                   std::string_view text) {
  if (target.exists && ::access(target.name.c_str(), W_OK) != 0)
    return cannot_write(path, std::strerror(errno));  // rename would ignore the file's mode
  const std::string folder = folder_of(target.name);
  // Kept short enough that the temporary name fits where the target's name does.
  const std::string base = target.name.substr(folder.size()).substr(0, 200);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp =
        folder + "." + base + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) {
      const std::string reason = std::strerror(errno);
      // A file the user may write, in a folder that takes no new file, would puzzle with the
      // bare reason: say where the refusal came from.
      if (target.exists) {
        return cannot_write(path, "the file that replaces it cannot be created in its folder " +
                                      (folder.empty() ? std::string(".") : folder) + ": " + reason);
      }
      return cannot_write(path, reason);
    }
  }
  int error = 0;
  // Before the text goes in, so that the bytes are never readable beyond the old file's mode.
  if (target.exists && ::fchmod(fd, target.info.st_mode & 07777) != 0)
    error = errno;
  if (error == 0)
    error = write_all(fd, text.data(), text.size());
  if (error == 0 && ::fsync(fd) != 0)
    error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR)
    error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.name.c_str()) != 0)
    error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return cannot_write(path, std::strerror(error));
  }
  // The rename is durable only once the folder is. A folder that cannot be opened for reading
  // (write and search rights only) or a file system without folder syncs (EINVAL) is no
  // failure: the file is in place.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    if (::fsync(dir) != 0 && errno != EINVAL)
      error = errno;
    ::close(dir);
    if (error != 0)
      return cannot_write(path, std::string("the folder could not be synced after the rename: ") +
                                    std::strerror(error));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> write_output_file(const std::string& path, std::string_view text,
                                             const std::string& input_path,
                                             std::string_view input_kind) {
  // A closed pipe and the file size limit (ulimit -f) are failures to report, not signals to
  // die of with a temporary file left behind. signal() refuses only an unknown signal.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
  if (path == "-") {
    if (const int error = write_all(STDOUT_FILENO, text.data(), text.size()))
      return std::string("cannot write standard output: ") + std::strerror(error);
    return std::nullopt;
  }
  // "-" as the input is standard input, but it may also be a file of that name (the importer
  // opens it as one): both are checked.
  struct stat output {};
  struct stat input {};
  const auto is_input = [&output, &input] {
    return input.st_dev == output.st_dev && input.st_ino == output.st_ino;
  };
  const bool exists = ::stat(path.c_str(), &output) == 0;
  if (exists && ((::stat(input_path.c_str(), &input) == 0 && is_input()) ||
                 (input_path == "-" && ::fstat(STDIN_FILENO, &input) == 0 && is_input()))) {
    return "the output " + path + " is the " + std::string(input_kind) + " " + input_path;
  }
  // Written into, a file is opened through its links as a shell opens it: /dev/stdout and
  // /proc/self/fd/N name a pipe by links whose text is no path to follow by hand.
  if (exists && !S_ISREG(output.st_mode))
    return write_into(path, path, output.st_mode, text);
  Target target;
  if (const int error = resolve(path, target))
    return cannot_write(path, std::strerror(error));
  // Changed since the stat above: written into all the same, never replaced.
  if (target.exists && !S_ISREG(target.info.st_mode))
    return write_into(path, target.name, target.info.st_mode, text);
  return replace(path, target, text);
}

}  // namespace lf
