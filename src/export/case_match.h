#pragma once
// The case's own bus numbers for a report: the case file is read and mapped by the importer,
// and the network it gives must be the one the report's echo shows, value for value within the
// printed digits. Otherwise the numbers would name the buses of another network.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/derived.h"
#include "export/export_status.h"
#include "export/report.h"

namespace lf::exporter {

/// What the case holds of a bus beyond the report's printed digits.
struct CaseBus {
  double v_re = 0, v_im = 0;   ///< the initial voltage the import wrote, pu
  std::size_t generators = 0;  ///< in service
  double qmin = 0, qmax = 0;   ///< sums of their reactive limits, Mvar; infinite: no limit
  /// A regulated bus whose computed reactive generation lies outside those sums (they are not
  /// enforced by the program); nothing at another bus or when the generation is missing.
  std::optional<bool> q_outside;
};

struct CaseMatch {
  /// The case's number of each bus of the report, in order.
  std::vector<long long> case_bus;
  std::vector<CaseBus> buses;  ///< per bus of the report, from the import that gave its network
  double base_mva = 0;         ///< the case's base power
};

/// Reads and maps `case_text`, then compares its network with the report's echo. A case file
/// the importer cannot read fails with kExportBadInput and the line of its fault, when it has
/// one; a case that does not give the report's network, or that the importer refuses, fails
/// with kExportCaseMismatch.
Result<CaseMatch, Failure> match_case(std::string_view case_text, const Report& report);

/// Sets q_outside of every regulated bus and says, one sentence each, where the reactive
/// generation that the flows imply lies outside its generators' limits (beyond the allowance).
std::vector<std::string> check_reactive_limits(const Report& report, const Derived& derived,
                                               CaseMatch& match);

}  // namespace lf::exporter
