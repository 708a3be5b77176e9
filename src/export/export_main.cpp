// loadflow-export from its command line to its exit status: the report read whole and read
// back, what follows from it derived, the case file matched against it when one is given, and
// the chosen format written to the output. Every failure is one message and a status; nothing
// is written before the whole output is made.

#include "export/export_main.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/case_match.h"
#include "export/csv_writer.h"
#include "export/derived.h"
#include "export/dot_text.h"
#include "export/export_status.h"
#include "export/json_writer.h"
#include "export/picture_graph.h"
#include "export/reference_answer.h"
#include "export/reference_network.h"
#include "export/report_reader.h"
#include "export/residual.h"
#include "export/solution.h"
#include "export/svg_writer.h"
#include "files/posix_file.h"
#include "import/case_reader.h"
#include "input/lei.h"
#include "tools/command_line.h"
#include "tools/output_file.h"
#include "tools/shown.h"
#include "tools/whole_file.h"

namespace lf::exporter {

namespace {

constexpr OptionSpec kOptions[] = {{"--case", true},       {"--format", true}, {"--diagram", true},
                                   {"--reference", false}, {"--data", true},   {"-o", true}};

constexpr ToolSpec kTool = {
    "loadflow-export",
    LOADFLOW_VERSION,
    "usage: loadflow-export [REPORT] [--case CASE.m] [--reference] [--data FILE] "
    "--format json|buses.csv|lines.csv|svg|dot [--diagram FILE.svg] [-o FILE]\n",
    "\n"
    "Reads a loadflow report (REPORT, default dbarnode.res, \"-\" for standard input; a saved\n"
    "console copy of a run is read the same way) and writes the solution to standard output, or\n"
    "with -o to FILE:\n"
    "\n"
    "  --format json       one document: the run, the buses, the lines, Newton's answer\n"
    "  --format buses.csv  one row per bus: |V|, angle, load, generation, injection, residual\n"
    "  --format lines.csv  one row per line: impedance, shunt, flows at both ends, loss\n"
    "  --format svg        a one-line diagram of the solved network and its voltage profile\n"
    "  --format dot        the diagram's graph as DOT text, before Graphviz lays it out\n"
    "  --case CASE.m       name buses by their numbers in the case file the report was made from\n"
    "  --reference         solve the same network by Newton's method in double precision and\n"
    "                      compare (the JSON's reference object, a line on standard error)\n"
    "  --data FILE         the data file the report was made from, read as the program reads it:\n"
    "                      the network for --reference and the tolerance (default with\n"
    "                      --reference: the ddidaMOX.dat beside the report, when it matches)\n"
    "  --diagram FILE.svg  with svg: the diagram as Graphviz laid it out from the dot format\n"
    "                      (dot -Tsvg), taken instead of laying it out here\n"
    "  -o FILE             write FILE instead of standard output (\"-\" is standard output)\n"
    "  -h, --help          print this help\n"
    "  --version           print the version\n"
    "\n"
    "Standard error says how far the answer is from meeting its data's powers (the residual).\n"
    "\n"
    "Exit status: 0 written; 2 bad command line, unreadable or refused report, malformed case\n"
    "file or data file, or unwritable output; 4 the case or the data file does not give the\n"
    "network of the report, or the picture needs Graphviz, which is not installed.\n"
    "\n"
    "Example: loadflow-export --case case9.m --format svg -o case9.svg\n",
    "report",
    kOptions};

struct CommandLine {
  std::string report = "dbarnode.res";
  std::optional<std::string> case_path, diagram_path, data_path;
  std::string format, output;
  bool reference = false;
};

// What the grammar read, as the exporter's settings; an error text when they are wrong.
std::optional<std::string> settings(const ToolCommandLine& line, CommandLine& cl) {
  cl.report = line.operand.value_or(cl.report);
  cl.case_path = line.value("--case");
  cl.diagram_path = line.value("--diagram");
  cl.data_path = line.value("--data");
  cl.reference = line.has("--reference");
  cl.output = line.value("-o").value_or("-");
  // Read whole by the first, standard input would hold nothing for the second.
  std::vector<std::string> from_stdin;
  for (const auto& [path, kind] : {std::pair{std::optional(cl.report), "the report"},
                                   {cl.case_path, "the case file"},
                                   {cl.data_path, "the data file"},
                                   {cl.diagram_path, "the diagram"}}) {
    if (path == "-")
      from_stdin.push_back(kind);
  }
  if (from_stdin.size() > 1)
    return from_stdin[0] + " and " + from_stdin[1] + " cannot both be standard input";
  const std::optional<std::string> format = line.value("--format");
  if (!format)
    return std::string("no --format given");
  if (*format != "json" && *format != "buses.csv" && *format != "lines.csv" && *format != "svg" &&
      *format != "dot")
    return "unknown format '" + shown(*format) + "' (json, buses.csv, lines.csv, svg or dot)";
  cl.format = *format;
  if (cl.diagram_path && cl.format != "svg")
    return std::string("--diagram is the picture's: it goes with --format svg");
  return std::nullopt;
}

// A failure about the input `name`, said; the status it ends the run with.
int fail(const std::string& name, const Failure& failure) {
  say_about(kTool, name, failure.line, failure.text);
  return failure.status;
}

// The report read back and what follows from it, its notes and checks said on the way.
Result<Solution, Failure> read_solution(const std::string& name, const std::string& text) {
  ReportRead read = read_report(text);
  for (const Fault& note : read.notes)
    say(kTool, name + ":" + std::to_string(note.line) + ": note: " + note.text);
  if (read.more_notes > 0)
    say(kTool, name + ": note: " + std::to_string(read.more_notes) +
                   " more fields are printed as asterisks and left missing");
  if (!read.report)
    return Failure{read.refusal};
  Solution s;
  s.report = std::move(*read.report);
  s.derived = derive(s.report);
  for (const std::string& d : s.derived.disagreements)
    say(kTool, name + ": check: " + d);
  if (s.derived.more_disagreements > 0)
    say(kTool, name + ": check: " + std::to_string(s.derived.more_disagreements) +
                   " more sums disagree with the report");
  if (s.derived.base_mva) {
    s.base_mva = s.derived.base_mva;
    s.base_mva_from = "flows";
  }
  return s;
}

// The case's bus numbers and base power given to the solution; a failure names the case file.
std::optional<int> name_buses(const CommandLine& cl, Solution& s) {
  on_memory_exhausted(kTool, input_name(*cl.case_path));
  std::string text;
  if (!read_input(kTool, *cl.case_path, "case file", text))
    return kExportBadInput;
  importer::end_lone_crs(text);
  Result<CaseMatch, Failure> match = match_case(text, s.report);
  if (!match.ok())
    return fail(input_name(*cl.case_path), match.fault());
  for (const std::string& d : check_reactive_limits(s.report, s.derived, match.value()))
    say(kTool, input_name(cl.report) + ": check: " + d);
  s.case_bus = match.value().case_bus;
  s.case_buses = match.value().buses;
  s.base_mva = match.value().base_mva;
  s.base_mva_from = "case";
  return std::nullopt;
}

// The data file named by --data, or with --reference the one beside the report when it gives the
// report's network; where none does, why. A named data file that cannot be read, or that does
// not give the report's network, ends the run.
std::optional<int> read_data(const CommandLine& cl, const Report& report,
                             std::optional<DataFile>& data, NetworkSource& source,
                             std::optional<std::string>& read_path) {
  std::string text;
  if (cl.data_path) {
    if (!read_input(kTool, *cl.data_path, "data file", text))
      return kExportBadInput;
    Result<DataFile, Failure> read = read_data_file(text, report);
    if (!read.ok())
      return fail(input_name(*cl.data_path), read.fault());
    data = std::move(read.value());
    source.data_file = input_name(*cl.data_path);
    return std::nullopt;
  }
  if (!cl.reference)
    return std::nullopt;
  if (cl.report == "-") {
    source.why_echo = "the report is standard input (--data names its data file)";
    return std::nullopt;
  }
  const std::size_t slash = cl.report.rfind('/');
  const std::string path =
      (slash == std::string::npos ? "" : cl.report.substr(0, slash + 1)) + kDataFileName;
  read_path = path;
  if (const std::optional<WholeFileFailure> failed = read_whole_file(path, text)) {
    source.why_echo = failed->too_large
                          ? input_name(path) + " beside it is too large"
                          : "no " + input_name(path) + " beside it: " + shown(failed->reason);
    return std::nullopt;
  }
  Result<DataFile, Failure> read = read_data_file(text, report);
  if (!read.ok()) {
    source.why_echo = input_name(path) + " beside it is not its data file: " + read.fault().text;
    return std::nullopt;
  }
  data = std::move(read.value());
  source.data_file = input_name(path);
  return std::nullopt;
}

// The residual said, and with --reference Newton's answer solved, kept and said.
void judge_answer(const CommandLine& cl, const std::optional<DataFile>& data, NetworkSource source,
                  Solution& s) {
  const std::string name = input_name(cl.report) + ": ";
  if (data)
    s.tolerance = data->tolerance;
  say(kTool, name + residual_sentence(largest_mismatch(s.report, s.derived), s.tolerance));
  if (!cl.reference)
    return;
  if (data) {
    s.reference = reference_answer(s.report, data->network, data->base_mva, std::move(source));
  } else {
    Result<reference::Network, std::string> net = echo_network(s.report, s.base_mva);
    s.reference = net.ok() ? reference_answer(s.report, net.value(), *s.base_mva, std::move(source))
                           : unsolved_reference(std::move(source), net.fault());
  }
  say(kTool, name + reference_sentence(*s.reference));
}

Result<std::string, Failure> written(const std::string& format, const Solution& s,
                                     const std::optional<std::string>& diagram) {
  if (format == "json")
    return write_json(s);
  if (format == "buses.csv")
    return write_buses_csv(s);
  if (format == "lines.csv")
    return write_lines_csv(s);
  // The graph that the picture hands Graphviz, for a layout elsewhere: no Graphviz needed here.
  if (format == "dot")
    return dot_text(picture_graph(s));
  if (diagram)
    return compose_svg(s, *diagram);
  return write_svg(s);
}

}  // namespace

int export_main(int argc, char** argv) {
  CommandLine cl;
  if (const std::optional<bool> ended = read_command_line(kTool, argc, argv, settings, cl))
    return *ended ? kExportOk : kExportBadInput;
  // Whatever runs short of memory names the input read, or the one the output is made of.
  on_memory_exhausted(kTool, input_name(cl.report));
  std::string text;
  if (!read_input(kTool, cl.report, "report", text))
    return kExportBadInput;
  Result<Solution, Failure> s = read_solution(input_name(cl.report), text);
  if (!s.ok())
    return fail(input_name(cl.report), s.fault());
  if (cl.case_path) {
    if (const std::optional<int> status = name_buses(cl, s.value()))
      return *status;
  }
  std::optional<DataFile> data;
  NetworkSource source;
  std::optional<std::string> beside = cl.data_path;
  if (const std::optional<int> status = read_data(cl, s.value().report, data, source, beside))
    return *status;
  judge_answer(cl, data, std::move(source), s.value());
  // The output is the report's, or the picture around the diagram.
  on_memory_exhausted(kTool, input_name(cl.diagram_path.value_or(cl.report)));
  std::optional<std::string> diagram;
  if (cl.diagram_path && !read_input(kTool, *cl.diagram_path, "diagram", diagram.emplace()))
    return kExportBadInput;
  const Result<std::string, Failure> out = written(cl.format, s.value(), diagram);
  if (!out.ok()) {
    if (cl.diagram_path)
      return fail(input_name(*cl.diagram_path), out.fault());
    say(kTool, out.fault().text);
    return out.fault().status;
  }
  // A closed pipe and the file size limit (ulimit -f) are failures to report, not signals to
  // die of with the output half written.
  ignore_write_signals();
  std::vector<InputFile> inputs = {{cl.report, "report"}};
  if (cl.case_path)
    inputs.push_back({*cl.case_path, "case file"});
  if (cl.diagram_path)
    inputs.push_back({*cl.diagram_path, "diagram"});
  // The data file beside the report too, when one was there to be read.
  if (beside)
    inputs.push_back({*beside, "data file"});
  return write_output(kTool, cl.output, out.value(), inputs) ? kExportOk : kExportBadInput;
}

}  // namespace lf::exporter
