/*
 * Turns each complex voltage into a modulus and an angle as its row is printed, the same values
 * going to both channels.
 */
#include "solver/voltage_report.h"

#include "report/output.h"

namespace lf {

// 57.295647f has to round to exactly this float; a literal that picks a neighbouring one stops the
// build.
static_assert(kDegreesPerRadian == 57.29564666748046875L);

real angle_degrees(Complex v) {
  return degrees(v, kDegreesPerRadian);
}

void print_voltages(integer n, integer k, const Array1<Complex, kMaxBus>& volts) {
  print_on_both(kVoltageHeading, k);
  print_on_both(kVoltageColumns);
  for (integer i = 1; i <= n; ++i) {
    const real an = angle_degrees(volts(i));
    // Each statement forms the modulus anew from the same voltage.
    print_statement(kConsoleChannel, kVoltageRow, i, cabs(volts(i)), an);
    print_statement(kResultsChannel, kVoltageRow, i, cabs(volts(i)), an);
  }
}

}  // namespace lf
