#pragma once
// The voltage report: the sweep count and every bus voltage in polar form.

#include "network/complex.h"
#include "network/numeric.h"
#include "network/storage.h"
#include "report/template.h"

namespace lf {

// The voltage report's templates, printed by print_voltages and read back by loadflow-export.
/// Heading; value: the sweep count k.
inline constexpr const TemplateLayout& kVoltageHeading =
    report_template<"(75('-'),/,t5,'Los Voltajes en la iteracion k=',2x,i4,/)">;

/// Column heading; no values.
inline constexpr const TemplateLayout& kVoltageColumns =
    report_template<"(t5,'Nodo',4x,'Magnitud',4x,'Angulo')">;

/// One bus; values: bus, magnitude, angle.
inline constexpr const TemplateLayout& kVoltageRow = report_template<"(t5,i3,2x,f10.5,2x,f8.3)">;

/// Radians to degrees: the 32-bit float nearest 180/3.1416, exactly 57.29564666748046875,
/// not 180/pi. Angles therefore print about 2.3 parts per million small.
inline constexpr real kDegreesPerRadian = 57.295647f;

/// The angle of v in degrees: atan2(Im v, Re v) carried in the extended format, multiplied
/// there by kDegreesPerRadian, rounded once to 32 bits.
///   (0, 1) -> 89.99979 (prints 90.000)    (-1, +0) -> 179.99959    (-1, -0) -> -179.99959
real angle_degrees(Complex v);

/// Prints the heading with k, the column heading and, per bus 1..n, its number, |volts(i)| and
/// its angle; each statement on the console, then on the results file.
void print_voltages(integer n, integer k, const Array1<Complex, kMaxBus>& volts);

}  // namespace lf
