// loadflow-import from its command line to its exit status: the case file read whole, read as a
// case, mapped, and only when nothing was refused written as a data file, with the summary on
// standard error after it. Every failure is one message and a status; nothing is written
// before the mapping has succeeded.

#include "import/import_main.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "files/posix_file.h"
#include "import/case_reader.h"
#include "import/convert.h"
#include "import/data_writer.h"
#include "import/import_status.h"
#include "import/summary.h"
#include "input/list_reader.h"
#include "network/decimal_double.h"
#include "tools/command_line.h"
#include "tools/output_file.h"
#include "tools/shown.h"
#include "tools/whole_file.h"

namespace lf::importer {

namespace {

constexpr OptionSpec kOptions[] = {{"-o", true}, {"--tol", true}, {"--flat", false}};

constexpr ToolSpec kTool = {
    "loadflow-import", LOADFLOW_VERSION,
    // After a bad command line, on standard error; --help prints it before the rest.
    "usage: loadflow-import CASE.m [-o FILE] [--tol X] [--flat]\n",
    "\n"
    "Turns a case file (the case format, version 2) into the network data file of loadflow.\n"
    "CASE.m \"-\" is standard input. A summary of the mapping goes to standard error.\n"
    "\n"
    "options:\n"
    "  -o FILE      write the data file to FILE (\"-\": standard output, the default)\n"
    "  --tol X      the iteration's tolerance, a positive number (default 1e-06)\n"
    "  --flat       start load buses at (1, 0) and generator buses at (Vg, 0)\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "exit status:\n"
    "  0  the data file was written\n"
    "  2  bad command line, unreadable or malformed case file, or unwritable output\n"
    "  4  the case holds something the program cannot express; nothing was written\n"
    "\n"
    "example:\n"
    "  loadflow-import case9.m -o ddidaMOX.dat && printf 'go\\ngo\\ngo\\ngo\\n' | loadflow\n",
    "case file", kOptions};

struct CommandLine {
  std::string case_path;
  std::optional<std::string> output;
  Options options;
};

// The tolerance written as the shortest text of its binary64 value: the data file then holds
// what the user meant in a form the program's reader takes, whatever spelling was given.
std::optional<std::string> tolerance(std::string_view value, Options& options) {
  const std::optional<double> tol = decimal_double(value);
  options.tol = shortest_text(tol.value_or(0.0));
  // The program reads the tolerance as a 32-bit float: 1e-50 would be 0 there, 1e39 infinite.
  const std::optional<real> read = parse_real_text(options.tol);
  if (!tol || !read || !std::isfinite(*read) || !(*read > 0))
    return "--tol needs a positive number within single precision, not '" + shown(value) + "'";
  return std::nullopt;
}

// What the grammar read, as the importer's settings; an error text when they are wrong.
std::optional<std::string> settings(const ToolCommandLine& line, CommandLine& cl) {
  if (!line.operand)
    return std::string("no case file given");
  cl.case_path = *line.operand;
  cl.output = line.value("-o");
  cl.options.flat = line.has("--flat");
  if (const std::optional<std::string> tol = line.value("--tol"))
    return tolerance(*tol, cl.options);
  return std::nullopt;
}

}  // namespace

int import_main(int argc, char** argv) {
  CommandLine cl;
  if (const std::optional<bool> ended = read_command_line(kTool, argc, argv, settings, cl))
    return *ended ? kImportOk : kImportBadInput;
  // Every message about the case names it first, as a compiler names its source.
  const std::string case_name = input_name(cl.case_path);
  // The data file is made of the case alone: whatever runs short of memory, the case was read.
  on_memory_exhausted(kTool, case_name);
  std::string text;
  if (!read_input(kTool, cl.case_path, "case file", text))
    return kImportBadInput;
  end_lone_crs(text);
  const Result<CaseData> read = read_case(text);
  if (!read.ok()) {
    // A missing matrix belongs to no line.
    say_about(kTool, case_name, read.fault().line, read.fault().text);
    return kImportBadInput;
  }
  const Conversion conversion = convert(read.value(), cl.options);
  if (!conversion.refusals.empty()) {
    // Bounded: a huge case gives a few lines, its capacity first.
    for (const std::string& refusal : refusal_lines(conversion))
      say(kTool, case_name + ": refused: " + refusal);
    return kImportRefused;
  }

  const std::string data = write_data_file(conversion.network);
  // A closed pipe and the file size limit (ulimit -f) are failures to report, not signals to
  // die of with the output half written.
  ignore_write_signals();
  if (!write_output(kTool, cl.output.value_or("-"), data, {{cl.case_path, "case file"}}))
    return kImportBadInput;
  // The summary follows the write, so that it only ever describes a data file that exists.
  const std::string summary = write_summary(conversion);
  say(kTool,
      case_name + " -> " +
          (cl.output.value_or("-") == "-" ? std::string("standard output") : shown(*cl.output)));
  for (std::size_t at = 0; at < summary.size();) {
    const std::size_t end = summary.find('\n', at);
    // Indented under the line above, one line at a time: each is out before the next is made.
    static_cast<void>(std::fputs(("  " + summary.substr(at, end - at + 1)).c_str(), stderr));
    at = end + 1;
  }
  return kImportOk;
}

}  // namespace lf::importer
