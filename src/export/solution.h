#pragma once
// What every output format writes: the report read back, what follows from it, and the names
// of the buses (the case's numbers when a case gave them).

#include <optional>
#include <string>
#include <vector>

#include "export/case_match.h"
#include "export/derived.h"
#include "export/reference_answer.h"
#include "export/report.h"

namespace lf::exporter {

struct Solution {
  Report report;
  Derived derived;
  std::vector<long long> case_bus;  ///< the case's number of each bus; empty without a case
  std::vector<CaseBus> case_buses;  ///< what the case holds of each bus; empty without a case
  std::optional<double> base_mva;   ///< from the case, else as the flows imply it
  std::string base_mva_from;        ///< "case", "flows" or empty
  std::optional<float> tolerance;   ///< from the data file, when one was read
  std::optional<ReferenceAnswer> reference;  ///< with --reference
};

/// The number a bus goes by in the output: the case's when known, else the report's.
inline long long bus_name(const Solution& s, int bus) {
  return s.case_bus.empty() ? bus : s.case_bus[static_cast<std::size_t>(bus - 1)];
}

/// The type of a bus in words: "slack" (code 0), "regulated" (2), "load" (any other code).
inline std::string bus_kind(const std::optional<int>& type) {
  if (!type)
    return "unknown";
  return *type == 0 ? "slack" : *type == 2 ? "regulated" : "load";
}

}  // namespace lf::exporter
