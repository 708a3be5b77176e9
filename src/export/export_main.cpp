// loadflow-export from its command line to its exit status: the report read whole and read
// back, what follows from it derived, the case file matched against it when one is given, and
// the chosen format written to the output. Every failure is one message and a status; nothing
// is written before the whole output is made.

#include "export/export_main.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/case_match.h"
#include "export/csv_writer.h"
#include "export/derived.h"
#include "export/export_status.h"
#include "export/graphviz.h"
#include "export/json_writer.h"
#include "export/report_reader.h"
#include "export/solution.h"
#include "export/svg_writer.h"
#include "files/output_file.h"
#include "files/shown.h"
#include "files/whole_file.h"

namespace lf::exporter {

namespace {

constexpr const char* kUsage =
    "usage: loadflow-export [REPORT] [--case CASE.m] --format json|buses.csv|lines.csv|svg "
    "[-o FILE]\n";

constexpr const char* kHelp =
    "\n"
    "Reads a loadflow report (REPORT, default dbarnode.res, \"-\" for standard input; a saved\n"
    "console copy of a run is read the same way) and writes the solution to standard output, or\n"
    "with -o to FILE:\n"
    "\n"
    "  --format json       one document: the run, the buses, the lines\n"
    "  --format buses.csv  one row per bus: |V|, angle, load, generation, injection\n"
    "  --format lines.csv  one row per line: impedance, shunt, flows at both ends, loss\n"
    "  --format svg        a one-line diagram of the solved network and its voltage profile\n"
    "  --case CASE.m       name buses by their numbers in the case file the report was made from\n"
    "  -o FILE             write FILE instead of standard output (\"-\" is standard output)\n"
    "  -h, --help          print this help\n"
    "  --version           print the version\n"
    "\n"
    "Exit status: 0 written; 2 bad command line, unreadable or refused report, malformed case\n"
    "file, or unwritable output; 4 the case does not give the network of the report, or the\n"
    "picture needs Graphviz, which is not installed.\n"
    "\n"
    "Example: loadflow-export --case case9.m --format svg -o case9.svg\n";

void say(const std::string& text) {
  static_cast<void>(std::fputs(text.c_str(), stderr));  // nowhere left to say it otherwise
}

struct CommandLine {
  std::string report = "dbarnode.res";
  std::optional<std::string> case_path, format, output;
};

// Parses the arguments; an error text when they are wrong. `info` is set to the text of --help
// or --version, which end the run at once.
std::optional<std::string> parse(int argc, char** argv, CommandLine& cl, std::string& info) {
  bool have_report = false, options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      if (have_report)
        return "a second report '" + shown(arg) + "'";
      cl.report = arg;
      have_report = true;
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      info = std::string(kUsage) + kHelp;
      return std::nullopt;
    }
    if (arg == "--version") {
      info = "loadflow-export " LOADFLOW_VERSION "\n";
      return std::nullopt;
    }
    const std::string_view whole = arg;
    std::optional<std::string_view> value;
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != arg.npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    std::optional<std::string>* slot = arg == "--case"     ? &cl.case_path
                                       : arg == "--format" ? &cl.format
                                       : arg == "-o"       ? &cl.output
                                                           : nullptr;
    if (!slot)
      return "unknown option '" + shown(whole) + "'";
    if (!value) {
      if (i + 1 == argc)
        return std::string(arg) + " needs a value";
      value = argv[++i];
    }
    if (*slot)
      return std::string(arg) + " given twice";
    if (value->empty())
      return std::string(arg) + " needs a value";
    *slot = std::string(*value);
  }
  // Read whole for the first, standard input would hold nothing for the second.
  if (cl.report == "-" && cl.case_path == "-")
    return std::string("the report and the case file cannot both be standard input");
  if (!cl.format)
    return std::string("no --format given");
  if (*cl.format != "json" && *cl.format != "buses.csv" && *cl.format != "lines.csv" &&
      *cl.format != "svg")
    return "unknown format '" + shown(*cl.format) + "' (json, buses.csv, lines.csv or svg)";
  return std::nullopt;
}

}  // namespace

int export_main(int argc, char** argv) {
  CommandLine cl;
  std::string info;
  if (const std::optional<std::string> bad = parse(argc, argv, cl, info)) {
    say("loadflow-export: bad command line: " + *bad + "\n" + kUsage);
    return kExportBadInput;
  }
  if (!info.empty()) {
    const bool written = std::fputs(info.c_str(), stdout) >= 0;
    return written && std::fflush(stdout) == 0 ? kExportOk : kExportBadInput;
  }

  // "-" is standard input, named so in the messages.
  const bool from_stdin = cl.report == "-";
  const std::string report_name = from_stdin ? "standard input" : shown(cl.report);
  std::string text;
  if (const std::optional<WholeFileFailure> why = read_whole_file(cl.report, text)) {
    say(why->too_large
            ? "loadflow-export: " + report_name + ": the report is larger than " +
                  kWholeFileLimitText + "\n"
            : "loadflow-export: cannot read report " + report_name + ": " + why->reason + "\n");
    return kExportBadInput;
  }
  ReportRead read = read_report(text);
  for (const ReportNote& note : read.notes)
    say("loadflow-export: " + report_name + ":" + std::to_string(note.line) +
        ": note: " + note.text + "\n");
  if (read.more_notes > 0)
    say("loadflow-export: " + report_name + ": note: " + std::to_string(read.more_notes) +
        " more fields are printed as asterisks and left missing\n");
  if (!read.report) {
    say("loadflow-export: " + report_name + ":" + std::to_string(read.refusal.line) + ": " +
        read.refusal.text + "\n");
    return kExportBadInput;
  }

  Solution s;
  s.report = std::move(*read.report);
  s.derived = derive(s.report);
  for (const std::string& d : s.derived.disagreements)
    say("loadflow-export: " + report_name + ": check: " + d + "\n");
  if (s.derived.more_disagreements > 0)
    say("loadflow-export: " + report_name + ": check: " +
        std::to_string(s.derived.more_disagreements) + " more sums disagree with the report\n");
  if (s.derived.base_mva) {
    s.base_mva = s.derived.base_mva;
    s.base_mva_from = "flows";
  }

  if (cl.case_path) {
    const std::string case_name = *cl.case_path == "-" ? "standard input" : shown(*cl.case_path);
    std::string case_text;
    if (const std::optional<WholeFileFailure> why = read_whole_file(*cl.case_path, case_text)) {
      say(why->too_large
              ? "loadflow-export: " + case_name + ": the case file is larger than " +
                    kWholeFileLimitText + "\n"
              : "loadflow-export: cannot read case file " + case_name + ": " + why->reason + "\n");
      return kExportBadInput;
    }
    CaseMatch match = match_case(case_text, s.report);
    if (match.malformed) {
      const std::string at =
          match.refusal_line > 0 ? std::to_string(match.refusal_line) + ":" : std::string();
      say("loadflow-export: " + case_name + ":" + at + " " + match.refusal + "\n");
      return kExportBadInput;
    }
    if (!match.refusal.empty()) {
      say("loadflow-export: " + case_name + ": " + match.refusal + "\n");
      return kExportCaseMismatch;
    }
    for (const std::string& d : check_reactive_limits(s.report, s.derived, match))
      say("loadflow-export: " + report_name + ": check: " + d + "\n");
    s.case_bus = match.case_bus;
    s.case_buses = match.buses;
    s.base_mva = match.base_mva;
    s.base_mva_from = "case";
  }

  std::string out;
  if (*cl.format == "json") {
    out = write_json(s);
  } else if (*cl.format == "buses.csv") {
    out = write_buses_csv(s);
  } else if (*cl.format == "lines.csv") {
    out = write_lines_csv(s);
  } else {
    std::string error;
    bool missing = false;
    if (!load_graphviz(error, missing) && missing) {
      say(std::string("loadflow-export: the picture needs Graphviz: install the package ") +
          graphviz_package() + "\n");
      return kExportCannotHere;
    }
    const std::optional<std::string> svg = write_svg(s, error);
    if (!svg) {
      say("loadflow-export: cannot lay out the picture: " + error + "\n");
      return kExportBadInput;
    }
    out = *svg;
  }

  // A closed pipe and the file size limit (ulimit -f) are failures to report, not signals to
  // die of with the output half written. signal() refuses only an unknown signal.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
  std::vector<InputFile> inputs = {{cl.report, "report"}};
  if (cl.case_path)
    inputs.push_back({*cl.case_path, "case file"});
  const OutputWrite wrote = write_output_file(cl.output.value_or("-"), out, inputs);
  if (wrote.notice)
    say("loadflow-export: " + *wrote.notice + "\n");
  if (wrote.failure) {
    say("loadflow-export: " + *wrote.failure + "\n");
    return kExportBadInput;
  }
  return kExportOk;
}

}  // namespace lf::exporter
