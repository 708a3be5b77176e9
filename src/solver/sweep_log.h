#pragma once
// The sweeps of the WebAssembly build, for the page to draw: the file sweeps.bin in the
// program's folder, beside the results file, in little-endian binary (the floats as they are):
//
//   tol (float), n (int32)                      first, even when no sweep is made
//   k (int32), err (float), v(1..n) (2n float)  one record per sweep, re before im
//
// Kept in memory while the sweeps run and written once the iteration has ended: a sweep then
// costs the program a copy of its floats, not a formatting or a system call.
//
// The terms of one sweep, when the page asks for them in the file terms.req (the text "K I":
// sweep K from 1, bus I or 0 for every swept bus): the file terms.bin, written with sweeps.bin,
// the values as the sweep formed them (int32 and float, complex values re before im):
//
//   k, n (int32), tol (float), made (int32: 1 when sweep k was made), buses (int32)
//   per bus wanted, in increasing order:
//     i, itip(i) (int32); vo(i), sg(i), sc(i), pot (complex)
//     per other bus j, increasing: j (int32); ybus(i,j)/ybus(i,i), vo(j), their product p,
//       s so far (complex)
//     ybus(i,i), w = ybus(i,i) * conj(vo(i)), u = pot / w, v(i) = u - s (complex)
//     at a regulated bus (itip 2) only: per bus k from 1 to n: k (int32); ybus(i,k), vo(k),
//       the term (ybus(i,k) * vo(k)) * conj(vo(i)), pq so far (complex); then qrk(i) (float), the
//       new sg(i) (complex), va, m (float), the scaled v(i) (complex)
//   when made: swept buses (int32), then per swept bus: i (int32), v(i) - vo(i), er so far
//     (complex); then er (complex) and err (float)
//
// Only that sweep is recorded: the others run as they do without a record.

#include <vector>

#include "network/numeric.h"
#include "solver/sweep_terms.h"

namespace lf {

inline constexpr const char* kSweepLogFile = "sweeps.bin";

class SweepLog {
 public:
  SweepLog(integer n, real tol);
  /// After sweep k, with v holding its new voltages.
  void operator()(integer k, real err);
  /// Before sweep k: the record of its terms when the page asked for them.
  SweepTerms* terms(integer k) { return k == terms_.sweep() ? &terms_ : nullptr; }
  /// Writes the files; one that cannot be written is left out: the drawing is not worth a
  /// failed run.
  void write() const;

 private:
  integer n_;
  std::vector<unsigned char> bytes_;
  SweepTerms terms_;
};

}  // namespace lf
