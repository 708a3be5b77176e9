#pragma once
// The short account of an import for standard error: counts, slack and regulated buses, the
// bus map, and what was evaluated, dropped, skipped, summed or reinterpreted; or, for a
// refused case, its refusals, bounded so that a huge case gives a few lines, not millions.

#include <string>
#include <vector>

#include "import/convert.h"

namespace lf::importer {

std::string write_summary(const Conversion& conversion);

/// Refusal lines listed before the rest are only counted.
inline constexpr std::size_t kListedRefusals = 20;

/// The refusals to print: the capacity refusal (always first when there is one) and at most
/// kListedRefusals more, then one line counting the rest by kind ("and 3 more: 2 bus shunt,
/// 1 not connected").
std::vector<std::string> refusal_lines(const Conversion& conversion);

}  // namespace lf::importer
