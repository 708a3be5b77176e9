#pragma once
// The whole of an input file read into memory, for the companion tools that parse a file as one
// text (a case file, a report).

#include <optional>
#include <string>

namespace lf {

/// Appends the whole content of `path` to `text`, by plain read() calls so that a FIFO or a
/// terminal can supply it as well as a file; `path` "-" is standard input, read from where it
/// stands and left open. Returns std::nullopt, or the operating system's text for the failed
/// open or read ("No such file or directory").
[[nodiscard]] std::optional<std::string> read_whole_file(const std::string& path,
                                                         std::string& text);

}  // namespace lf
