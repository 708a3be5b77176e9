#pragma once
// A defect of the printing routines (a malformed template, a value the statement cannot take):
// a fault of the program, never of the data, so nothing in the run catches it.

#include <string>

namespace lf {

/// Throws std::logic_error with `what`. Where C++ exceptions are off (Debian's libc++ for
/// WebAssembly) it writes `what` to standard error and aborts, as an uncaught exception would.
[[noreturn]] void printing_defect(const std::string& what);

}  // namespace lf
