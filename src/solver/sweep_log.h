#pragma once
// The sweeps of the WebAssembly build, for the page to draw: the file sweeps.bin in the
// program's folder, beside the results file, in little-endian binary (the floats as they are):
//
//   tol (float), n (int32)                      first, even when no sweep is made
//   k (int32), err (float), v(1..n) (2n float)  one record per sweep, re before im
//
// Kept in memory while the sweeps run and written once the iteration has ended: a sweep then
// costs the program a copy of its floats, not a formatting or a system call.

#include <vector>

#include "solver/gauss.h"

namespace lf {

inline constexpr const char* kSweepLogFile = "sweeps.bin";

class SweepLog {
 public:
  SweepLog(integer n, real tol);
  /// After sweep k, with v holding its new voltages.
  void operator()(integer k, real err);
  /// Writes the file; one that cannot be written is left out: the drawing is not worth a
  /// failed run.
  void write() const;

 private:
  integer n_;
  std::vector<unsigned char> bytes_;
};

}  // namespace lf
