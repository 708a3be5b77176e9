#pragma once
// What follows from a report without solving anything again: each bus's net injection (the sum
// over its lines of the power entering each line at that bus, as the flow table gives it), the
// generation it implies (injection plus load) and the residual of the answer (the data's
// generation less that), each line's loss (the sum of its two end flows), and the base power
// that the flows imply. The checks compare the sums with what the report prints of them: the
// total losses, which hold in any report the program writes.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "export/report.h"

namespace lf::exporter {

struct BusDerived {
  Value p_injection, q_injection;    ///< MW, Mvar; missing when a term is
  Value p_generation, q_generation;  ///< injection plus load
  /// The residual: the data's generation less the generation the flows imply, MW and Mvar. Both
  /// parts at a load bus, the active part at a regulated bus, none at the slack bus (the answer
  /// decides its powers) or a bus of unknown type; missing too when a term is.
  Value p_mismatch, q_mismatch;
  /// How far the generation (and so the residual) may be off what the program computed: half a
  /// unit of each printed term and the rounding of its single-precision flows, MW or Mvar.
  double allowance = 0;
};

struct LineDerived {
  Value p_loss, q_loss;  ///< MW, Mvar
};

struct Derived {
  std::vector<BusDerived> buses;  ///< one per bus of the report, in order
  std::vector<LineDerived> lines;
  /// The base power in MVA that the flows imply: the ratio of printed flows to those the printed
  /// voltages and impedances give in per unit, rounded to two significant digits; missing when
  /// no line carries enough flow or the lines disagree.
  std::optional<double> base_mva;
  /// One sentence per disagreement between a sum and what the report prints, the first
  /// kMaxDisagreements; `more_disagreements` counts those beyond.
  std::vector<std::string> disagreements;
  std::size_t more_disagreements = 0;
};

/// The disagreements told one by one: as many as the reader's notes, so that a report that
/// contradicts itself on every bus gives a few lines and a count.
inline constexpr std::size_t kMaxDisagreements = 20;

/// The derived values and checks of a whole report. Sums keep the printed decimals.
Derived derive(const Report& report);

}  // namespace lf::exporter
