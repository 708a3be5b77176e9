#pragma once
// The short account of an import for standard error: counts, slack and regulated buses, the
// bus map when a number changed, and what was skipped, summed or reinterpreted.

#include <string>

#include "import/convert.h"

namespace lf::importer {

std::string write_summary(const Conversion& conversion);

}  // namespace lf::importer
