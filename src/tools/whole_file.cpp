// A whole input file in memory, read through one descriptor up to a bound, so that a pipe, a
// device or a huge file is read as far as the bound allows and then refused.

#include "tools/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/posix_file.h"

namespace lf {

std::optional<WholeFileFailure> read_whole_file(const std::string& path, std::string& text,
                                                std::size_t limit) {
  const bool standard_input = path == "-";
  const OpenedFile opened = standard_input ? OpenedFile{STDIN_FILENO, 0, FileAccess::kReadOnly}
                                           : open_for_reading(path.c_str());
  const int fd = opened.fd;
  if (fd < 0)
    return WholeFileFailure{false, std::strerror(opened.error)};
  const std::size_t had = text.size();
  // Closes what this call opened (standard input stays the caller's) and gives back what a
  // refused input took.
  const auto failed = [&](WholeFileFailure why) {
    if (!standard_input)
      static_cast<void>(::close(fd));  // read-only: a refused close loses nothing
    text.resize(had);
    text.shrink_to_fit();
    return std::optional<WholeFileFailure>(std::move(why));
  };
  // A regular file says its size: one too large is refused unread, and one within the limit
  // gets its room at once (growing by doubling would hold two copies at each move). What it
  // holds is still read to its end, not to its size: a file may grow while it is read.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    if (static_cast<std::size_t>(st.st_size) > limit)
      return failed(WholeFileFailure{true, {}});
    text.reserve(had + static_cast<std::size_t>(st.st_size));
  }
  char chunk[65536];
  while (true) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)  // a signal that did not end the program: read again
      continue;
    if (got < 0)
      return failed(WholeFileFailure{false, std::strerror(errno)});
    if (got == 0)
      break;
    // The byte past the limit is read but never kept: an endless input costs the limit.
    if (text.size() - had + static_cast<std::size_t>(got) > limit)
      return failed(WholeFileFailure{true, {}});
    text.append(chunk, static_cast<std::size_t>(got));
  }
  if (!standard_input)
    static_cast<void>(::close(fd));
  return std::nullopt;
}

}  // namespace lf
