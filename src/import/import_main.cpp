// loadflow-import from its command line to its exit status: the case file read whole, read as a
// case, mapped, and only when nothing was refused written as a data file, with the summary on
// standard error after it. Every failure is one message and a status; nothing is written
// before the mapping has succeeded.

#include "import/import_main.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "files/output_file.h"
#include "files/shown.h"
#include "files/whole_file.h"
#include "import/case_reader.h"
#include "import/convert.h"
#include "import/data_writer.h"
#include "import/import_status.h"
#include "import/summary.h"
#include "input/list_reader.h"

namespace lf::importer {

namespace {

// After a bad command line, on standard error; --help prints the whole text.
constexpr const char* kUsage = "usage: loadflow-import CASE.m [-o FILE] [--tol X] [--flat]\n";

constexpr const char* kHelp =
    "usage: loadflow-import CASE.m [-o FILE] [--tol X] [--flat]\n"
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
    "  loadflow-import case9.m -o ddidaMOX.dat && printf 'go\\ngo\\ngo\\ngo\\n' | loadflow\n";

// Standard error, unbuffered: each message is out before the exit status says anything. Best
// effort: there is nowhere left to report a refused message.
void say(const std::string& text) {
  static_cast<void>(std::fputs(text.c_str(), stderr));
}

struct CommandLine {
  std::string case_path;
  std::optional<std::string> output;
  Options options;
};

// Parses the arguments; an error text when they are wrong. --help and --version end the parse
// at once, whatever follows, so that they work on any command line. "-" and anything after
// "--" are file names, as the usual convention goes.
std::optional<std::string> parse(int argc, char** argv, CommandLine& cl, bool& help,
                                 bool& version) {
  bool have_case = false, have_tol = false, options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      if (have_case)
        return "a second case file '" + shown(arg) + "'";
      cl.case_path = arg;
      have_case = true;
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      help = true;
      return std::nullopt;
    } else if (arg == "--version") {
      version = true;
      return std::nullopt;
    } else if (arg == "--flat") {
      cl.options.flat = true;
    } else if (arg == "-o" || arg == "--tol") {
      if (i + 1 == argc)
        return std::string(arg) + " needs a value";
      const std::string_view value = argv[++i];
      if (arg == "-o") {
        if (cl.output)
          return "-o given twice";
        if (value.empty())
          return "-o needs a file name";
        cl.output = std::string(value);
        continue;
      }
      if (have_tol)
        return "--tol given twice";
      have_tol = true;
      // Written as the shortest text of its binary64 value: the data file then holds what the
      // user meant in a form the program's reader takes, whatever spelling was given.
      double tol = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tol);
      cl.options.tol = shortest_text(tol);
      // The program reads the tolerance as a 32-bit float: 1e-50 would be 0 there, 1e39 infinite.
      const std::optional<real> read = parse_real_text(cl.options.tol);
      if (ec != std::errc() || end != value.data() + value.size() || !read ||
          !std::isfinite(*read) || !(*read > 0)) {
        return "--tol needs a positive number within single precision, not '" + shown(value) + "'";
      }
    } else {
      return "unknown option '" + shown(arg) + "'";
    }
  }
  if (!have_case)
    return std::string("no case file given");
  return std::nullopt;
}

}  // namespace

int import_main(int argc, char** argv) {
  CommandLine cl;
  bool help = false, version = false;
  if (const std::optional<std::string> bad = parse(argc, argv, cl, help, version)) {
    say("loadflow-import: bad command line: " + *bad + "\n" + kUsage);
    return kImportBadInput;
  }
  if (help || version) {
    const bool written =
        std::fputs(help ? kHelp : "loadflow-import " LOADFLOW_VERSION "\n", stdout) >= 0;
    return written && std::fflush(stdout) == 0 ? kImportOk : kImportBadInput;
  }
  // Every message about the case names it first, as a compiler names its source.
  // "-" is standard input, named so in the messages.
  const std::string case_name = cl.case_path == "-" ? "standard input" : shown(cl.case_path);
  const std::string prefix = "loadflow-import: " + case_name + ":";

  std::string text;
  if (const std::optional<WholeFileFailure> why = read_whole_file(cl.case_path, text)) {
    say(why->too_large
            ? prefix + " the case file is larger than " + kWholeFileLimitText + "\n"
            : "loadflow-import: cannot read case file " + case_name + ": " + why->reason + "\n");
    return kImportBadInput;
  }
  const Result<CaseData> read = read_case(text);
  if (!read.ok()) {
    // FILE:LINE: reason, or FILE: reason for what belongs to no line (a missing matrix).
    const std::string at =
        read.fault().line > 0 ? std::to_string(read.fault().line) + ":" : std::string();
    say(prefix + at + " " + read.fault().message + "\n");
    return kImportBadInput;
  }
  const Conversion conversion = convert(read.value(), cl.options);
  if (!conversion.refusals.empty()) {
    // Bounded: a huge case gives a few lines, its capacity first.
    for (const std::string& refusal : refusal_lines(conversion))
      say(prefix + " refused: " + refusal + "\n");
    return kImportRefused;
  }

  const std::string data = write_data_file(conversion.network);
  // A closed pipe and the file size limit (ulimit -f) are failures to report, not signals to
  // die of with the output half written. signal() refuses only an unknown signal.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
  const OutputWrite wrote =
      write_output_file(cl.output.value_or("-"), data, {{cl.case_path, "case file"}});
  if (wrote.notice)
    say("loadflow-import: " + *wrote.notice + "\n");
  if (wrote.failure) {
    say("loadflow-import: " + *wrote.failure + "\n");
    return kImportBadInput;
  }
  // The summary follows the write, so that it only ever describes a data file that exists.
  const std::string summary = write_summary(conversion);
  say("loadflow-import: " + case_name + " -> " +
      (cl.output.value_or("-") == "-" ? std::string("standard output") : shown(*cl.output)) + "\n");
  for (std::size_t at = 0; at < summary.size();) {
    const std::size_t end = summary.find('\n', at);
    say("  " + summary.substr(at, end - at + 1));
    at = end + 1;
  }
  return kImportOk;
}

}  // namespace lf::importer
