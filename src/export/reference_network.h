#pragma once
// The network that Newton's method solves for the exporter: read exactly from the data file by
// the program's own reader (the same free-form values, checks and per-unit conversion), which
// must give the report's echo within its printed digits; else taken from the echo itself, at
// those digits, with the base power the case or the flows give.

#include <optional>
#include <string>
#include <string_view>

#include "export/export_status.h"
#include "export/report.h"
#include "reference/network.h"
#include "tools/result.h"

namespace lf::exporter {

/// A data file read as the program reads it.
struct DataFile {
  reference::Network network;  ///< per unit, as the program converts it
  float tolerance = 0;
  float base_mva = 0;
};

/// Reads `text` with the program's reader and holds it against the report's echo. A data file
/// the program would refuse fails with kExportBadInput and the reader's reason; one that does
/// not give the report's network, with kExportCaseMismatch and its first difference.
Result<DataFile, Failure> read_data_file(std::string_view text, const Report& report);

/// The network of the report's echo at its printed digits, powers divided by `base_mva`; a
/// phrase saying why there is none (a value printed as asterisks, no base power, not one slack
/// bus, more buses than the program holds).
Result<reference::Network, std::string> echo_network(const Report& report,
                                                     std::optional<double> base_mva);

}  // namespace lf::exporter
