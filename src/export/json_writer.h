#pragma once
// The solution as one JSON document: the run (sweeps, base power, losses), the buses and the
// lines, with the digits the report prints; missing, NaN and infinite values are null.

#include <string>

#include "export/solution.h"

namespace lf::exporter {

/// The document, indented by two blanks, ending in a line feed.
std::string write_json(const Solution& solution);

}  // namespace lf::exporter
