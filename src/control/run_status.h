#pragma once

namespace lf {

/// Exit statuses of the run.
enum ExitStatus : int {
  kExitOk = 0,             ///< completed, or the operator answered anything but "go"
  kExitMemory = 1,         ///< the operating system refused memory
  kExitFileFailure = 2,    ///< a file could not be opened, read or written, or the run set up
  kExitNoConvergence = 3,  ///< the iteration cannot meet the tolerance
};

}  // namespace lf
