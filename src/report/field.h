#pragma once
// Numeric fields of the report: right-justified, fixed width.

#include <string>

#include "network/numeric.h"

namespace lf {

/// The w characters of an integer field Iw:  integer_field(-5, 3) -> " -5",
/// integer_field(1000, 3) -> "***".
[[nodiscard]] std::string integer_field(integer value, int w);

/// The w characters of a decimal field Fw.d, rounded half away from zero on the exact value of
/// the 32-bit float; a negative value that shows as zero keeps its minus sign:
///   decimal_field(0.125f, 8, 2) -> "    0.13"     decimal_field(-0.00004f, 9, 4) -> "  -0.0000"
///   decimal_field(100000.f, 8, 2) -> "********"   decimal_field(+inf, 9, 4) -> "+Infinity"
[[nodiscard]] std::string decimal_field(real value, int w, int d);

/// The same fields written to out[0, w), for the template interpreter.
void write_integer_field(integer value, int w, char* out);
void write_decimal_field(real value, int w, int d, char* out);

// The two ways decimal_field takes, exposed so that tests and tools can hold one against the
// other.
namespace field_detail {

/// The general path: the 23 leading digits of the exact value, then rounding on those digits.
[[nodiscard]] std::string decimal_field_by_digits(real value, int w, int d);

/// Exact integer scaling of the float's significand for the fields it covers (d <= 11,
/// w + d <= 18, finite values), written to out[0, w); false, with out untouched, for the rest.
[[nodiscard]] bool decimal_field_by_scaling(real value, int w, int d, char* out);

}  // namespace field_detail

}  // namespace lf
