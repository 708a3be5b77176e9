#pragma once
// The whole of an input file read into memory, for the companion tools that parse a file as one
// text (a case file, a report), bounded so that an endless or huge input (/dev/zero, a sparse
// file of gigabytes) is refused before memory grows with it.

#include <cstddef>
#include <optional>
#include <string>

namespace lf {

/// The most a companion tool reads of one input: far above any published case or any report
/// of the program (tens of megabytes at most), far below what would exhaust a machine.
inline constexpr std::size_t kWholeFileLimit = std::size_t{256} << 20;
/// kWholeFileLimit as the messages say it.
inline constexpr const char* kWholeFileLimitText = "256 MiB";

/// Why an input was not read: larger than the limit, or the operating system's text for the
/// failed open or read ("No such file or directory").
struct WholeFileFailure {
  bool too_large = false;
  std::string reason;  ///< empty when too_large
};

/// Appends the whole content of `path` to `text`, by plain read() calls so that a FIFO or a
/// terminal can supply it as well as a file; `path` "-" is standard input, read from where it
/// stands and left open. An input of more than `limit` bytes is refused once byte limit + 1 is
/// read (a regular file by its size, before any read), and `text` is then left as it was.
[[nodiscard]] std::optional<WholeFileFailure> read_whole_file(const std::string& path,
                                                              std::string& text,
                                                              std::size_t limit = kWholeFileLimit);

}  // namespace lf
