#pragma once
// The solution as two tables (RFC 4180: CR LF line ends, a header row whose names carry their
// units, no field that needs quotes): one row per bus, one row per line. Missing values are
// empty fields; NaN and infinities are written NaN, inf and -inf, which spreadsheets and
// pandas.read_csv take as such.

#include <string>

#include "export/solution.h"

namespace lf::exporter {

std::string write_buses_csv(const Solution& solution);
std::string write_lines_csv(const Solution& solution);

}  // namespace lf::exporter
