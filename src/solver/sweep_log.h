#pragma once
// The sweeps of the WebAssembly build, for the page to draw: a text file sweeps.txt in the
// program's folder, beside the results file.
//
//   tol TOL buses N                       the first line, written before any sweep
//   K ERR RE(1) IM(1) ... RE(N) IM(N)     one line per sweep: its number, its measure, v
//
// Each number in the shortest form that reads back to the same float (%.9g). A line is written
// whole as its sweep ends, so a run that stops anywhere leaves whole lines.

#include "solver/gauss.h"

namespace lf {

inline constexpr const char* kSweepLogFile = "sweeps.txt";

/// Creates sweeps.txt with its first line and returns the observer that adds the sweeps of an
/// iteration of n buses. A file that cannot be written leaves the observer writing nothing.
[[nodiscard]] SweepObserver sweep_log(integer n, real tol);

}  // namespace lf
