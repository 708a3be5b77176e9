#include "report/channel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "driver/run_end.h"

namespace lf {

namespace {

enum class Access { kNone, kReadWrite, kReadOnly, kWriteOnly };

// A channel's stream: the descriptor, and the buffer used unless the descriptor is a terminal.
struct Stream {
  int fd = -1;
  bool terminal = false;
  bool console = false;  // write errors are ignored
  bool broken = false;   // a refused write was reported; nothing more is written
  Access access = Access::kNone;
  bool cut_pending = false;
  std::string file_name;
  std::size_t used = 0;
  char buffer[kStreamBufferSize];
};

Stream g_console;
Stream g_results;
std::source_location g_locus = std::source_location::current();

[[noreturn]] void results_failure(int error_number) {
  g_results.broken = true;
  g_results.used = 0;
  failure_report(kResultsChannel, g_results.file_name, std::strerror(error_number), g_locus);
}

// Writes all bytes to the descriptor, retrying interrupted writes. Returns 0 or an errno value.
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
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return 0;
}

void emit(Stream& s, const char* data, std::size_t size) {
  if (s.broken || s.fd < 0)
    return;
  const int error = write_all(s.fd, data, size);
  if (error == 0)
    return;
  if (s.console) {
    s.broken = true;  // a closed console drops the rest of the report; the file goes on
    return;
  }
  results_failure(error);
}

void flush(Stream& s) {
  if (s.used == 0)
    return;
  const std::size_t size = s.used;
  s.used = 0;
  emit(s, s.buffer, size);
}

// Buffered write. The held bytes go out first whenever the new ones would not fit, and before
// a large chunk that is written directly, so the order of the bytes is kept.
void put(Stream& s, const char* data, std::size_t size) {
  if (s.used + size > kStreamBufferSize || size > kStreamBufferSize / 2)
    flush(s);
  if (size > kStreamBufferSize / 2) {
    emit(s, data, size);
    return;
  }
  std::memcpy(s.buffer + s.used, data, size);
  s.used += size;
}

std::string open_failure_text(int error_number, const std::string& name) {
  switch (error_number) {
  case ENOENT:
    return "File '" + name + "' does not exist";
  case EACCES:
    return "Permission denied trying to open file '" + name + "'";
  case EISDIR:
    return "'" + name + "' is a directory";
  default:
    return std::strerror(error_number);
  }
}

}  // namespace

void connect_console(int fd) {
  ::signal(SIGPIPE, SIG_IGN);
  g_console.fd = fd;
  g_console.terminal = ::isatty(fd) == 1;
  g_console.console = true;
  g_console.access = Access::kWriteOnly;
  set_channel_hooks({&flush_results_channel, &close_all_channels});
}

void open_channel(int id, const char* file_name, std::source_location where) {
  (void)id;  // only the results channel is opened by name
  const std::string name = file_name;
  constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;
  Access access = Access::kReadWrite;
  int fd = ::open(file_name, O_RDWR | O_CREAT | O_CLOEXEC, kOwnerReadWrite);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    access = Access::kReadOnly;
    fd = ::open(file_name, O_RDONLY | O_CREAT | O_CLOEXEC, kOwnerReadWrite);
    if (fd < 0 && errno == EACCES) {
      access = Access::kWriteOnly;
      fd = ::open(file_name, O_WRONLY | O_CREAT | O_CLOEXEC, kOwnerReadWrite);
    }
  }
  if (fd < 0)
    failure_report(kResultsChannel, "", open_failure_text(errno, name), where);
  g_results.fd = fd;
  g_results.file_name = name;
  g_results.access = access;
  g_results.terminal = ::isatty(fd) == 1;
  g_results.console = false;
  g_results.broken = false;
  g_results.used = 0;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  g_results.cut_pending = end > 0;
  ::lseek(fd, 0, SEEK_SET);
}

void set_statement_locus(std::source_location where) {
  g_locus = where;
}

void write_line(int id, std::string_view chars) {
  Stream& s = id == kResultsChannel ? g_results : g_console;
  if (&s == &g_results && s.access == Access::kReadOnly) {
    failure_report(kResultsChannel, s.file_name, "Cannot write to file opened for READ", g_locus);
  }
  if (s.terminal) {
    // One write per line, so that the line stands whole on the screen before anything that
    // standard error shows next.
    static std::string line;
    line.assign(chars);
    line.append("\r\n");
    emit(s, line.data(), line.size());
    return;
  }
  put(s, chars.data(), chars.size());
  put(s, "\r\n", 2);
}

void end_statement(int id) {
  if (id != kResultsChannel || !g_results.cut_pending)
    return;
  g_results.cut_pending = false;
  flush(g_results);
  const off_t position = ::lseek(g_results.fd, 0, SEEK_CUR);
  if (position < 0)
    results_failure(errno);
  if (::ftruncate(g_results.fd, position) != 0)
    results_failure(errno);
}

void flush_results_channel() {
  flush(g_results);
}

void close_all_channels() {
  flush(g_console);
  flush(g_results);
  if (g_results.fd >= 0) {
    ::close(g_results.fd);
    g_results.fd = -1;
  }
}

void reset_channels_for_test() {
  if (g_results.fd >= 0)
    ::close(g_results.fd);
  g_console = Stream{};
  g_results = Stream{};
  set_channel_hooks({});
}

}  // namespace lf
