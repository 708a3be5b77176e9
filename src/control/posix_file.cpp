/*
 * Opens a file with the widest access granted, and writes whole buffers to a descriptor. Both hand
 * failures back as errno values instead of ending the run. open_failure_reason turns such a number
 * into report text.
 */
#include "control/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lf {

OpenedFile open_with_fallbacks(const char* name, mode_t new_file_mode) {
  OpenedFile file;
  file.fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, new_file_mode);
  if (file.fd < 0 && (errno == EACCES || errno == EROFS)) {
    file.access = FileAccess::kReadOnly;
    file.fd = ::open(name, O_RDONLY | O_CREAT | O_CLOEXEC, new_file_mode);
    // EROFS stops here, since a read-only file system would refuse write-only access too.
    if (file.fd < 0 && errno == EACCES) {
      file.access = FileAccess::kWriteOnly;
      file.fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, new_file_mode);
    }
  }
  // errno belongs to the last open tried, not to the first refusal.
  if (file.fd < 0)
    file.error = errno;
  return file;
}

std::string open_failure_reason(int error_number, std::string_view name, bool name_missing_file) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted.append(1, '\'').append(name).append(1, '\'');
  switch (error_number) {
  case EACCES:
    return "Permission denied trying to open file " + quoted;
  case EISDIR:
    return quoted + " is a directory";
  case ENOENT:
    if (name_missing_file)
      return "File " + quoted + " does not exist";
    break;
  default:
    break;
  }
  return std::strerror(error_number);
}

int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (done == 0)
      return EIO;  // a descriptor that takes nothing would loop forever
    // After a short write of 40 bytes out of 100, the next pass sends the other 60.
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return 0;
}

}  // namespace lf
