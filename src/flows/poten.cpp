/*
 * Turns the bus voltages and line data of the shared storage into the power entering each line at
 * both ends, then prints the flows and their sum; line_flows must run before transmission_losses,
 * which only adds stored values.
 */
#include "flows/poten.h"

#include "report/output.h"

namespace lf {

namespace {

// conj(v(from)) * ((v(from) - v(to)) / zl + ysh * v(from)), conjugated, times (pbase, +0):
// v(from) * conj(current), in MVA, in exactly these rounded operations.
Complex end_flow(Complex from, Complex to, Complex zl, Complex ysh, real pbase) {
  // With from 1, to 0.9, zl j0.1, ysh 0 and pbase 100, x is -j and the result j100.
  const Complex x = (from - to) / zl + ysh * from;
  const Complex s = conj(from) * x;
  return conj(s) * as_complex(pbase);
}

}  // namespace

void line_flows(LineFlows& flows) {
  const auto& v = c5.vo;
  const integer ienl = c7.inte;
  for (integer i = 1; i <= ienl; ++i) {
    const integer k1 = c2.pl(i);
    const integer k2 = c2.ql(i);
    flows.s(i) = end_flow(v(k1), v(k2), c2a.zl(i), c2a.ysh(i), c7.pbase);
    flows.sb(i) = end_flow(v(k2), v(k1), c2a.zl(i), c2a.ysh(i), c7.pbase);
  }
}

Complex transmission_losses(const LineFlows& flows) {
  Complex sp{};
  const integer ienl = c7.inte;
  for (integer i = 1; i <= ienl; ++i) {
    // Power passing through enters at one end and counts negative at the other: j100 and -j90
    // leave j10.
    sp = (sp + flows.s(i)) + flows.sb(i);
  }
  return sp;
}

void poten() {
  // Static, so entries past inte may be left from an earlier call; no loop here reads them.
  static LineFlows flows;
  print_on_both(kFlowHeading);
  line_flows(flows);
  const integer ienl = c7.inte;
  for (integer i = 1; i <= ienl; ++i) {
    print_on_both(kFlowRow, c2.pl(i), c2.ql(i), flows.s(i), c2.ql(i), c2.pl(i), flows.sb(i));
  }
  const Complex sp = transmission_losses(flows);
  print_on_both(kLossesRow, sp);
}

}  // namespace lf
