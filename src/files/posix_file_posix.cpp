// The POSIX calls that the channels share: closed standard streams reopened on /dev/null, the
// open with the program's fallbacks (read and write, then read only, then write only), the
// signals of a failed write ignored, and a write that takes every byte.

#include "files/posix_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "files/move_descriptor.h"

namespace lf {

int open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
      continue;
    // The descriptors below `fd` are open by now, so the lowest free one is `fd` itself.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0)
      return errno;
    if (opened != fd) {
      const int moved = move_descriptor(opened, fd);
      const int error = errno;
      ::close(opened);
      if (moved < 0)
        return error;
    }
  }
  return 0;
}

void use_binary_standard_streams() {}  // POSIX streams carry bytes as they are

void ignore_write_signals() {
  // Best effort: signal refuses only a signal number that does not exist, which these are not.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

bool same_file(int fd, const char* name) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(name, &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

OpenedFile open_with_fallbacks(const char* name, mode_t new_file_mode) {
  OpenedFile file;
  file.fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, new_file_mode);
  if (file.fd < 0 && (errno == EACCES || errno == EROFS)) {
    file.access = FileAccess::kReadOnly;
    file.fd = ::open(name, O_RDONLY | O_CREAT | O_CLOEXEC, new_file_mode);
    if (file.fd < 0 && errno == EACCES) {
      file.access = FileAccess::kWriteOnly;
      file.fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, new_file_mode);
    }
  }
  if (file.fd < 0)
    file.error = errno;
  return file;
}

OpenedFile open_for_reading(const char* name, bool create, mode_t new_file_mode) {
  OpenedFile file;
  file.access = FileAccess::kReadOnly;
  file.fd = ::open(name, O_RDONLY | (create ? O_CREAT : 0) | O_CLOEXEC, new_file_mode);
  if (file.fd < 0)
    file.error = errno;
  return file;
}

int write_all(int fd, const char* data, std::size_t size, bool wait_when_full) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR)
        continue;
      if (wait_when_full && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd, POLLOUT, 0};
        static_cast<void>(::poll(&p, 1, -1));
        continue;
      }
      return errno;
    }
    if (done == 0)
      return EIO;  // a descriptor that takes nothing would loop forever
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return 0;
}

}  // namespace lf
