#include "solver/voltage_report.h"

#include <cmath>

#include "report/output.h"
#include "report/templates.h"

namespace lf {

static_assert(static_cast<extended>(kDegreesPerRadian) == 57.29564666748046875L);

real angle_degrees(Complex v) {
  const extended radians = std::atan2(static_cast<extended>(v.im), static_cast<extended>(v.re));
  return static_cast<real>(radians * static_cast<extended>(kDegreesPerRadian));
}

void print_voltages(integer n, integer k, const Array1<Complex, kMaxBus>& volts) {
  print_on_both(templates::kVoltageHeading, k);
  print_on_both(templates::kVoltageColumns);
  for (integer i = 1; i <= n; ++i) {
    const real an = angle_degrees(volts(i));
    // Each statement forms the modulus anew from the same voltage.
    print_statement(kConsoleChannel, templates::kVoltageRow, i, cabs(volts(i)), an);
    print_statement(kResultsChannel, templates::kVoltageRow, i, cabs(volts(i)), an);
  }
}

}  // namespace lf
