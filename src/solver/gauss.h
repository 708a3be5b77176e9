#pragma once
// The load flow by simultaneous Gauss sweeps.
//
// Nomenclature
//   vo(i)   voltages at the start of a sweep; after it, the copy of v          [pu]
//   v(i)    new voltages of the sweep, formed from vo only                     [pu]
//   pot     conj(sg(i) - sc(i)), the conjugate net specified power             [pu]
//   err     |sum of v(i) - vo(i)| over the swept buses: the convergence measure
//   k       number of completed sweeps

#include <functional>
#include <type_traits>

#include "network/numeric.h"
#include "solver/sweep_terms.h"

namespace lf {

/// Sweeps after which an iteration that has not met its tolerance is given up. Far beyond any
/// network that settles: the three-bus example needs 12 sweeps, a 15-bus ring 42.
inline constexpr integer kMaxSweeps = 100000;

/// The quotients ybus(i,j) / ybus(i,i) of buses 1..n, which every sweep uses, formed from the
/// ybus of now; iterate() forms them, and a sweep run on its own needs them formed first.
void form_quotients(integer n);

/// The update of bus i (of nonzero type) within a sweep: the new voltage v(i) from vo; at a
/// regulated bus also the new reactive generation Im sg(i) and the voltage scaled back to |vo(i)|.
/// Reads nothing that another bus's update writes, so the order of the buses does not matter.
void update_bus(integer i, integer n);

/// |sum over buses of nonzero type, in increasing order, of v(i) - vo(i)|.
[[nodiscard]] real sweep_measure(integer n);

/// vo(i) = v(i) for every bus 1..n, slack buses included.
void copy_back(integer n);

/// One whole sweep: every bus of nonzero type updated, the measure formed, v copied into vo.
/// Returns the measure.
real gauss_sweep(integer n);

/// How an iteration ended.
enum class GaussEnd {
  kDone,               ///< err no greater than tol
  kNegativeTolerance,  ///< tol below zero: no sweep made
  kSweepLimit,         ///< max_sweeps made with err still greater than tol
  kNanTolerance,       ///< tol not a number: no sweep made
  kBreakdown,          ///< the last sweep left a swept bus without a finite voltage
};

struct GaussOutcome {
  integer k = 0;
  real err = 10.0f;
  GaussEnd end = GaussEnd::kDone;
  integer bus = 0;  ///< kBreakdown: the lowest swept bus whose new voltage is not finite
};

/// What sees each sweep as it ends: the sweeps made k and the measure err, with v (and vo) then
/// holding the sweep's new voltages. The page in the browser draws them.
using SweepObserver = std::function<void(integer k, real err)>;

/// The observer of loadflow: none, and no code for it in the sweeps.
struct NoSweepObserver {
  NoSweepObserver() = default;
  NoSweepObserver(integer /*n*/, real /*tol*/) {}
  void operator()(integer /*k*/, real /*err*/) const {}
  void write() const {}  ///< nothing kept, nothing to write
};

class SweepLog;  // solver/sweep_log.h

/// The observer of the program's own run (gauss()), made with (n, tol) and written once the
/// iteration has ended: the page's SweepLog in the WebAssembly build (kTellsTerms), none in
/// loadflow.
using RunObserver = std::conditional_t<kTellsTerms, SweepLog, NoSweepObserver>;

/// The whole iteration: v(icom) = vo(icom), err = 10, and sweeps while err > tol. After each sweep
/// `observe` sees it, then the new voltages of the swept buses are checked: a part that is NaN or
/// infinite ends the iteration there. Built for the two observers above and for RunObserver.
///
/// An observer may also have `terms(k)`, asked before sweep k: a pointer to a record of that
/// sweep's terms, or null. Sweep k then tells the record every value it forms, as it forms them,
/// for the buses the record wants(i), and each change and the measure (SweepTerms of the
/// WebAssembly build); the other sweeps, and every sweep of an observer without `terms`, run as
/// they do without it.
template <class Observer = NoSweepObserver>
[[nodiscard]] GaussOutcome iterate(integer n, real tol, integer icom,
                                   integer max_sweeps = kMaxSweeps, Observer&& observe = {});

/// Prints the voltage report of an iteration that ended with `out`: the new voltages v, or
/// after no sweep the initial voltages vo.
void print_iteration_voltages(integer n, const GaussOutcome& out);

/// Iterates, prints the voltage report and halts at pause point 3. A negative or NaN tol,
/// kMaxSweeps sweeps without convergence, or a sweep that breaks down ends the run with a
/// message on standard error and exit status 3, after both channels are written out.
void gauss(integer& n, real& tol, integer& icom);

}  // namespace lf
