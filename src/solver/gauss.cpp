#include "solver/gauss.h"

#include "control/iteration_end.h"
#include "control/pause.h"
#include "network/complex.h"
#include "network/storage.h"
#include "solver/fq.h"
#include "solver/voltage_report.h"

namespace lf {

void update_bus(integer i, integer n) {
  // pot  = conj(sg(i) - sc(i))
  // s    = sum over j != i, increasing, of (ybus(i,j) / ybus(i,i)) * vo(j)
  // v(i) = pot / (ybus(i,i) * conj(vo(i))) - s
  // Regulated bus (type 2), after v(i):
  //   qrk(i) by fq from vo;  sg(i) = (Re sg(i), Im sc(i) + qrk(i))
  //   va = |vo(i)|;  v(i) = (|(va, +0) / v(i)|, +0) * v(i)
  // pot was formed before sg(i) changed, so the new generation enters the next sweep.
  auto& vo = c5.vo;
  auto& v = c6.v;
  const Complex pot = conj(c4.sg(i) - c4.sc(i));
  Complex s{};
  for (integer j = 1; j <= n; ++j) {
    if (j == i)
      continue;
    const Complex q = c1.ybus(i, j) / c1.ybus(i, i);
    const Complex p = q * vo(j);
    s = s + p;
  }
  const Complex w = c1.ybus(i, i) * conj(vo(i));
  const Complex u = pot / w;
  v(i) = u - s;
  if (c12.itip(i) != 2)
    return;

  fq(i, n, vo);
  const real ag = c4.sg(i).re;
  c4.sg(i) = Complex{
      ag, static_cast<real>(static_cast<extended>(c4.sc(i).im) + static_cast<extended>(cq.qrk(i)))};
  const real va = cabs(vo(i));
  const real m = cabs(as_complex(va) / v(i));
  v(i) = as_complex(m) * v(i);
}

real sweep_measure(integer n) {
  Complex er{};
  for (integer i = 1; i <= n; ++i) {
    if (c12.itip(i) == 0)
      continue;
    const Complex d = c6.v(i) - c5.vo(i);
    er = er + d;
  }
  return cabs(er);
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

GaussOutcome iterate(integer n, real tol, integer icom, integer max_sweeps) {
  GaussOutcome out;
  // An icom outside the storage has no voltage to hold; the sweeps then run as for a network
  // without a slack bus.
  if (icom >= 1 && icom <= kMaxBus)
    c6.v(icom) = c5.vo(icom);
  out.err = 10.0f;
  if (tol < 0.0f) {
    out.end = GaussEnd::kNegativeTolerance;
    return out;
  }
  // A NaN in err or tol makes the test false and ends the iteration.
  while (out.err > tol) {
    if (out.k >= max_sweeps) {
      out.end = GaussEnd::kSweepLimit;
      return out;
    }
    out.err = gauss_sweep(n);
    ++out.k;
  }
  return out;
}

void gauss(integer& n, real& tol, integer& icom) {
  const GaussOutcome out = iterate(n, tol, icom);
  switch (out.end) {
  case GaussEnd::kDone:
    break;
  case GaussEnd::kNegativeTolerance:
    end_negative_tolerance(tol);
  case GaussEnd::kSweepLimit:
    end_no_convergence(out.k, out.err, tol);
  }
  // Without a sweep v holds only the slack voltage; vo still holds every initial voltage,
  // which is also what the line flows use, so the report shows those.
  print_voltages(n, out.k, out.k == 0 ? c5.vo : c6.v);
  pause_point();
}

}  // namespace lf
