#include "report/channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "control/run_end.h"
#include "files/posix_file.h"

namespace lf {

namespace {

// A channel's stream: the descriptor, and the buffer used unless the descriptor is a terminal.
struct Stream {
  int fd = -1;
  bool terminal = false;
  bool drop_write_errors = false;  // a refused write silences the stream instead of failing
  bool broken = false;             // a refused write was reported; nothing more is written
  FileAccess access = FileAccess::kWriteOnly;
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

void emit(Stream& s, const char* data, std::size_t size) {
  if (s.broken || s.fd < 0)
    return;
  const int error = write_all(s.fd, data, size);
  if (error == 0)
    return;
  if (s.drop_write_errors) {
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

}  // namespace

void connect_console(int fd) {
  // A write to a closed pipe fails rather than ending the process: the program's start has the
  // signal ignored (ignore_write_signals).
  g_console.fd = fd;
  g_console.terminal = ::isatty(fd) == 1;
  g_console.drop_write_errors = true;
  g_console.access = FileAccess::kWriteOnly;
  set_channel_hooks({&flush_results_channel, &close_all_channels});
}

void open_results_channel(const char* file_name, const char* data_file_name,
                          std::source_location where) {
  const std::string name = file_name;
  const OpenedFile file = open_with_fallbacks(file_name, S_IRUSR | S_IWUSR);
  if (file.fd < 0)
    failure_report(kResultsChannel, "", open_failure_reason(file.error, name, true), where);
  // The descriptor itself is compared, so whatever the results name leads to is what is
  // checked; the data file is still unread and must stay so.
  if (data_file_name != nullptr && same_file(file.fd, data_file_name)) {
    ::close(file.fd);  // best effort: nothing was written, and the run ends here
    failure_report(kResultsChannel, "",
                   "'" + name + "' is the data file '" + std::string(data_file_name) + "'", where);
  }
  const int fd = file.fd;
  g_results.fd = fd;
  g_results.file_name = name;
  g_results.access = file.access;
  g_results.terminal = ::isatty(fd) == 1;
  g_results.drop_write_errors = false;
  g_results.broken = false;
  g_results.used = 0;
  // A file that cannot seek (a FIFO, a terminal) has no older content to cut and is written as
  // a stream from where it stands: a refused probe of its end means just that.
  const off_t end = ::lseek(fd, 0, SEEK_END);
  g_results.cut_pending = end > 0;
  // Back to the start of an older content, which the report overwrites; left at the end, the
  // report would follow it instead.
  if (end > 0 && ::lseek(fd, 0, SEEK_SET) != 0)
    failure_report(kResultsChannel, name, std::strerror(errno), where);
}

void set_statement_locus(std::source_location where) {
  g_locus = where;
}

void write_line(int id, std::string_view chars) {
  Stream& s = id == kResultsChannel ? g_results : g_console;
  if (&s == &g_results && s.access == FileAccess::kReadOnly) {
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
    const int fd = g_results.fd;
    g_results.fd = -1;
    // A refused close may be the file system telling of bytes it could not keep: a write
    // failure like any other. EINTR is not: the descriptor is closed all the same.
    if (::close(fd) != 0 && errno != EINTR)
      results_failure(errno);
  }
}

void reset_channels_for_test() {
  if (g_results.fd >= 0)
    ::close(g_results.fd);  // best effort: a test's scratch file
  g_console = Stream{};
  g_results = Stream{};
  set_channel_hooks({});
}

}  // namespace lf
