#pragma once
// Reader of a loadflow report (dbarnode.res, or a saved console copy of the run): each line read
// back with the template that printed it (report/line_reader.h, the templates named in the
// printing rooms' headers) into a Report. Lines may end in CR LF or LF.
// A console copy may hold the operator dialogue and the program's messages on standard error
// among the report lines ("PAUSE", the prompt, "go", "RESUMED", "loadflow: ...", a failure
// report, as control/ writes them); they are skipped, and an end-of-run message among them
// names why the run ended.
//
// Only a whole report of a run that solved its network is read; anything else is refused at
// the line where it stops being one, saying where the run ended when the report was cut short
// at a pause or by a failure.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/report.h"
#include "tools/result.h"

namespace lf::exporter {

/// The notes kept of one report: enough for a real one, a few lines for a hostile one.
inline constexpr std::size_t kMaxNotes = 20;

struct ReportRead {
  std::optional<Report> report;  ///< set when the whole report was read
  Fault refusal;                 ///< otherwise why it was not, at its line
  /// Fields printed as asterisks, each now a missing value; said on standard error. At most
  /// kMaxNotes: `more_notes` counts those beyond.
  std::vector<Fault> notes;
  int more_notes = 0;
};

/// Reads the whole text of a report.
ReportRead read_report(std::string_view text);

}  // namespace lf::exporter
