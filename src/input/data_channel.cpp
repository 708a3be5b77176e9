#include "input/data_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lf {

namespace {

std::string open_failure_text(int error_number, const std::string& name) {
  switch (error_number) {
  case EACCES:
    return "Permission denied trying to open file '" + name + "'";
  case EISDIR:
    return "'" + name + "' is a directory";
  default:
    return std::strerror(error_number);
  }
}

}  // namespace

DataChannel::~DataChannel() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::string DataChannel::open(const char* file_name) {
  constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  // O_CREAT on every attempt: a missing file is created empty; nothing ever truncates it.
  int fd = ::open(file_name, O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode);
  bool write_only = false;
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    fd = ::open(file_name, O_RDONLY | O_CREAT | O_CLOEXEC, kNewFileMode);
    if (fd < 0 && errno == EACCES) {
      write_only = true;
      fd = ::open(file_name, O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode);
    }
  }
  if (fd < 0)
    return open_failure_text(errno, file_name);
  fd_ = fd;
  write_only_ = write_only;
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
