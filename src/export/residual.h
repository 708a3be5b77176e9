#pragma once
// How far the answer is from meeting its data: the largest residual of the buses (derived.h)
// and the sentence that says it, beside what the tolerance bounds.
//   the answer meets the data's powers to 1.70 MW and 0.37 Mvar (buses 2 and 3); the tolerance
//   1e-4 bounds the change of the voltages in the last sweep, not the powers

#include <optional>
#include <string>

#include "export/derived.h"
#include "export/report.h"

namespace lf::exporter {

/// The largest residual of each part in modulus, MW and Mvar, and the bus it is at (by the
/// report's number); missing when no bus has that part.
struct LargestMismatch {
  std::optional<double> p_mw;
  int p_bus = 0;
  std::optional<double> q_mvar;
  int q_bus = 0;
};

LargestMismatch largest_mismatch(const Report& report, const Derived& derived);

/// The sentence; `tolerance`, from the data file, when known (the report does not print it).
std::string residual_sentence(const LargestMismatch& largest, std::optional<float> tolerance);

/// A tolerance as the sentences give it: "1e-4", "2.5e-3".
std::string tolerance_text(float tolerance);

}  // namespace lf::exporter
