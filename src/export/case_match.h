#pragma once
// The case's own bus numbers for a report: the case file is read and mapped by the importer,
// and the network it gives must be the one the report's echo shows, value for value within the
// printed digits. Otherwise the numbers would name the buses of another network.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/report.h"

namespace lf::exporter {

struct CaseMatch {
  /// The case's number of each bus of the report, in order; empty when refused.
  std::vector<long long> case_bus;
  double base_mva = 0;  ///< the case's base power
  /// Why the case does not name this report's buses; empty when it does.
  std::string refusal;
  int refusal_line = 0;    ///< a line of the case file, when a malformed one is refused
  bool malformed = false;  ///< the case file is not one the importer reads at all
};

/// Reads and maps `case_text`, then compares its network with the report's echo.
CaseMatch match_case(std::string_view case_text, const Report& report);

}  // namespace lf::exporter
