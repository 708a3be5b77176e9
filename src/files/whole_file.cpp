#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace lf {

std::optional<std::string> read_whole_file(const std::string& path, std::string& text) {
  const bool standard_input = path == "-";
  const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::string(std::strerror(errno));
  // Closes what this call opened; standard input stays the caller's.
  const auto done = [&] {
    if (!standard_input)
      static_cast<void>(::close(fd));  // read-only: a refused close loses nothing
  };
  // Room for a regular file at once: growing by doubling would hold two copies of a huge input
  // at the moment of each move.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    text.reserve(text.size() + static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  while (true) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)  // a signal that did not end the program: read again
      continue;
    if (got < 0) {
      const int e = errno;
      done();
      return std::string(std::strerror(e));
    }
    if (got == 0)
      break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  done();
  return std::nullopt;
}

}  // namespace lf
