#pragma once
// The text of a computed value: what the importer writes wherever no decimal text of the case
// can be passed through (sums, b/2, polar to rectangular, evaluated expressions).

#include <string>

namespace lf::importer {

/// The shortest decimal text that reads back to `value` as binary64 ("0.03", "1e-06").
/// Negative zero is written "0".
std::string shortest_text(double value);

}  // namespace lf::importer
