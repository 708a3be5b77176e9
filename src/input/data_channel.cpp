#include "input/data_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/posix_file.h"

namespace lf {

DataChannel::~DataChannel() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::string DataChannel::open(const char* file_name) {
  constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  // A FIFO is opened for reading only: opened for reading and writing, the program would be a
  // writer of its own and never see the end of the data. It must be told by its name before
  // opening, since only a plain blocking open for reading both waits for a writer and then
  // sees where the writer ends; an open for reading and writing, or one that does not block,
  // returns before the writer comes.
  struct stat info {};
  OpenedFile file;
  if (::stat(file_name, &info) == 0 && S_ISFIFO(info.st_mode)) {
    file = open_for_reading(file_name, true, kNewFileMode);
  } else {
    // O_CREAT on every attempt: a missing file is created empty; nothing ever truncates it.
    file = open_with_fallbacks(file_name, kNewFileMode);
  }
  if (file.fd < 0)
    return open_failure_reason(file.error, file_name, false);
  fd_ = file.fd;
  write_only_ = file.access == FileAccess::kWriteOnly;
  file_name_ = file_name;
  return {};
}

bool DataChannel::refill() {
  if (fd_ < 0)
    return false;
  if (write_only_) {
    set_failure("Cannot read from file opened for WRITE");
    return false;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_, kBufferSize);
    if (got > 0) {
      set_window(buffer_, buffer_ + got);
      return true;
    }
    if (got == 0)
      return false;
    if (errno == EINTR)
      continue;
    set_failure(std::strerror(errno));
    return false;
  }
}

}  // namespace lf
