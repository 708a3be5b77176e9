#include "solver/gauss.h"

#include <cmath>

#include "control/iteration_end.h"
#include "control/pause.h"
#include "network/complex.h"
#include "network/storage.h"
#include "solver/fq.h"
#include "solver/sweep_log.h"
#include "solver/sweep_terms.h"
#include "solver/voltage_report.h"

namespace lf {

namespace {

// quotient[i - 1][j - 1] = ybus(i,j) / ybus(i,i), each row contiguous for the sweep's inner loop.
// ybus does not change while the sweeps run, so forming them once gives the values every sweep
// would form.
Complex g_quotient[kMaxBus][kMaxBus];

// s + q[j - 1] * vo(j) for j from first to last, in increasing order: one product and one sum
// per term, each rounded as the complex type rounds them; no call and no branch in the loop.
inline Complex add_weighted(Complex s, const Complex* q, integer first, integer last) {
  const Complex* vo = &c5.vo(1);
#pragma GCC unroll 4
  for (integer j = first; j <= last; ++j) {
    const Complex p = q[j - 1] * vo[j - 1];
    s = s + p;
  }
  return s;
}

// add_weighted with each term told to `terms`: the same products and sums in the same order.
inline Complex add_weighted_told(Complex s, const Complex* q, integer first, integer last,
                                 SweepTerms& terms) {
  const Complex* vo = &c5.vo(1);
  for (integer j = first; j <= last; ++j) {
    const Complex p = q[j - 1] * vo[j - 1];
    s = s + p;
    terms.weighted(j, q[j - 1], vo[j - 1], p, s);
  }
  return s;
}

}  // namespace

void form_quotients(integer n) {
  for (integer i = 1; i <= n; ++i) {
    for (integer j = 1; j <= n; ++j) {
      if (j != i)
        g_quotient[i - 1][j - 1] = c1.ybus(i, j) / c1.ybus(i, i);
    }
  }
}

void update_bus(integer i, integer n) {
  // pot  = conj(sg(i) - sc(i))
  // s    = sum over j != i, increasing, of (ybus(i,j) / ybus(i,i)) * vo(j)
  // v(i) = pot / (ybus(i,i) * conj(vo(i))) - s
  // Regulated bus (type 2), after v(i):
  //   qrk(i) by fq from vo;  sg(i) = (Re sg(i), Im sc(i) + qrk(i))
  //   va = |vo(i)|;  v(i) = (|(va, +0) / v(i)|, +0) * v(i)
  // pot was formed before sg(i) changed, so the new generation enters the next sweep.
  // The quotients come from form_quotients. Where a record of the page's terms wants this bus,
  // each value is told to it as it is formed.
  [[maybe_unused]] SweepTerms* const terms = SweepTerms::told(i);
  auto& vo = c5.vo;
  auto& v = c6.v;
  const Complex pot = conj(c4.sg(i) - c4.sc(i));
  const Complex* q = g_quotient[i - 1];
  // Two runs around the diagonal, so the loop needs no test for j = i.
  Complex s;
  if constexpr (kTellsTerms) {
    if (terms != nullptr) {
      terms->bus(i, pot);
      s = add_weighted_told(Complex{}, q, 1, i - 1, *terms);
      s = add_weighted_told(s, q, i + 1, n, *terms);
    } else {
      s = add_weighted(Complex{}, q, 1, i - 1);
      s = add_weighted(s, q, i + 1, n);
    }
  } else {
    s = add_weighted(Complex{}, q, 1, i - 1);
    s = add_weighted(s, q, i + 1, n);
  }
  const Complex w = c1.ybus(i, i) * conj(vo(i));
  const Complex u = pot / w;
  v(i) = u - s;
  if constexpr (kTellsTerms) {
    if (terms != nullptr)
      terms->diagonal(w, u, v(i));
  }
  if (c12.itip(i) != 2)
    return;

  fq(i, n, vo);
  const real ag = c4.sg(i).re;
  c4.sg(i) = Complex{
      ag, static_cast<real>(static_cast<extended>(c4.sc(i).im) + static_cast<extended>(cq.qrk(i)))};
  const real va = cabs(vo(i));
  const real m = cabs(as_complex(va) / v(i));
  v(i) = as_complex(m) * v(i);
  if constexpr (kTellsTerms) {
    if (terms != nullptr)
      terms->regulated(cq.qrk(i), c4.sg(i), va, m, v(i));
  }
}

real sweep_measure(integer n) {
  [[maybe_unused]] SweepTerms* const terms = SweepTerms::told_measure();
  Complex er{};
  for (integer i = 1; i <= n; ++i) {
    if (c12.itip(i) == 0)
      continue;
    const Complex d = c6.v(i) - c5.vo(i);
    er = er + d;
    if constexpr (kTellsTerms) {
      if (terms != nullptr)
        terms->change(i, d, er);
    }
  }
  const real err = cabs(er);
  if constexpr (kTellsTerms) {
    if (terms != nullptr)
      terms->measure(er, err);
  }
  return err;
}

void copy_back(integer n) {
  for (integer i = 1; i <= n; ++i) {
    c5.vo(i) = c6.v(i);
  }
}

real gauss_sweep(integer n) {
  for (integer i = 1; i <= n; ++i) {
    if (c12.itip(i) == 0)
      continue;
    update_bus(i, n);
  }
  const real err = sweep_measure(n);
  copy_back(n);
  return err;
}

template <class Observer>
GaussOutcome iterate(integer n, real tol, integer icom, integer max_sweeps, Observer&& observe) {
  GaussOutcome out;
  form_quotients(n);
  // An icom outside the storage has no voltage to hold; the sweeps then run as for a network
  // without a slack bus.
  if (icom >= 1 && icom <= kMaxBus)
    c6.v(icom) = c5.vo(icom);
  out.err = 10.0f;
  if (tol < 0.0f) {
    out.end = GaussEnd::kNegativeTolerance;
    return out;
  }
  if (std::isnan(tol)) {
    out.end = GaussEnd::kNanTolerance;
    return out;
  }
  while (out.err > tol) {
    if (out.k >= max_sweeps) {
      out.end = GaussEnd::kSweepLimit;
      return out;
    }
    if constexpr (requires { observe.terms(out.k + 1); }) {
      SweepTerms::tell(observe.terms(out.k + 1));
      out.err = gauss_sweep(n);
      SweepTerms::tell(nullptr);
    } else {
      out.err = gauss_sweep(n);
    }
    ++out.k;
    observe(out.k, out.err);
    // A NaN or an infinity in a new voltage would only spread: the lowest such bus is named.
    for (integer i = 1; i <= n; ++i) {
      if (c12.itip(i) != 0 && !(std::isfinite(c6.v(i).re) && std::isfinite(c6.v(i).im))) {
        out.end = GaussEnd::kBreakdown;
        out.bus = i;
        return out;
      }
    }
  }
  return out;
}

template GaussOutcome iterate<NoSweepObserver>(integer, real, integer, integer, NoSweepObserver&&);
template GaussOutcome iterate<SweepObserver>(integer, real, integer, integer, SweepObserver&&);

void print_iteration_voltages(integer n, const GaussOutcome& out) {
  // Without a sweep v holds only the slack voltage; vo still holds every initial voltage,
  // which is also what the line flows use, so the report shows those.
  print_voltages(n, out.k, out.k == 0 ? c5.vo : c6.v);
}

void gauss(integer& n, real& tol, integer& icom) {
  // The page draws the sweeps from a file of their own; the program's channels stay as they are.
  RunObserver observe(n, tol);
  const GaussOutcome out = iterate(n, tol, icom, kMaxSweeps, observe);
  observe.write();
  switch (out.end) {
  case GaussEnd::kDone:
    break;
  case GaussEnd::kNegativeTolerance:
    end_negative_tolerance(tol);
  case GaussEnd::kSweepLimit:
    end_no_convergence(out.k, out.err, tol);
  case GaussEnd::kNanTolerance:
    end_nan_tolerance(tol);
  case GaussEnd::kBreakdown:
    end_breakdown(out.k, out.bus);
  }
  print_iteration_voltages(n, out);
  pause_point();
}

}  // namespace lf
