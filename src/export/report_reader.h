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

namespace lf::exporter {

/// A line of the report (counted from 1) and what is said about it.
struct ReportNote {
  int line = 0;
  std::string text;
};

/// The notes kept of one report: enough for a real one, a few lines for a hostile one.
inline constexpr std::size_t kMaxNotes = 20;

struct ReportRead {
  std::optional<Report> report;  ///< set when the whole report was read
  ReportNote refusal;            ///< otherwise why it was not
  /// Fields printed as asterisks, each now a missing value; said on standard error. At most
  /// kMaxNotes: `more_notes` counts those beyond.
  std::vector<ReportNote> notes;
  int more_notes = 0;
};

/// Reads the whole text of a report.
ReportRead read_report(std::string_view text);

}  // namespace lf::exporter
