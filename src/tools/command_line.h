#pragma once
// The one command-line grammar of the companion tools, and their one way of saying a failure:
//   --opt VALUE and --opt=VALUE alike (a short option takes only the first: -o FILE);
//   "-" and anything after "--" are operands ("-" the standard stream);
//   --help (-h) and --version end the parse at once, whatever follows;
//   an unknown option is quoted whole ("--pretty=x"), any option given twice (a flag too) or
//   a value option without a value is refused, and so is a second operand.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/output_file.h"

namespace lf {

/// An option of a tool, as its messages name it ("-o", "--tol"), and whether it takes a value.
struct OptionSpec {
  std::string_view name;
  bool takes_value = false;
};

/// A tool's command line: its name and version, the usage line said after a bad command line,
/// the rest of its --help text, what its one operand is called ("case file", "report"), and its
/// options beside --help, -h and --version.
struct ToolSpec {
  std::string_view program;
  std::string_view version;
  std::string_view usage;
  std::string_view help;
  std::string_view operand;
  std::span<const OptionSpec> options;
};

/// A command line as the grammar reads it.
struct ToolCommandLine {
  enum class Stop { kRun, kHelp, kVersion };
  Stop stop = Stop::kRun;
  std::optional<std::string> operand;
  /// The options given, by the name of their OptionSpec, in order; a flag's value is empty.
  std::vector<std::pair<std::string_view, std::string>> options;

  [[nodiscard]] bool has(std::string_view name) const;
  /// The value of an option that takes one, when it was given.
  [[nodiscard]] std::optional<std::string> value(std::string_view name) const;
};

/// Reads `argv`; the text of the first fault ("-o needs a value", "unknown option '--x'").
[[nodiscard]] std::optional<std::string> parse_command_line(const ToolSpec& tool, int argc,
                                                            char** argv, ToolCommandLine& line);

/// An input as the messages name it: "-" is "standard input", any other path is shown().
[[nodiscard]] std::string input_name(std::string_view path);

/// Reads the whole input `path` (tools/whole_file.h) into `text`; when it cannot be, says why
/// ("NAME: the KIND is larger than 256 MiB", "cannot read KIND NAME: REASON") and is false.
[[nodiscard]] bool read_input(const ToolSpec& tool, const std::string& path, std::string_view kind,
                              std::string& text);

/// Writes `text` to the output `path` (tools/output_file.h: the caller ignores SIGPIPE and
/// SIGXFSZ first), saying the writer's notice and its failure; whether every byte was written.
[[nodiscard]] bool write_output(const ToolSpec& tool, const std::string& path,
                                std::string_view text, const std::vector<InputFile>& inputs);

/// From now on a memory request that is refused, anywhere in the tool, ends it at once:
/// "PROGRAM: not enough memory to read NAME" on standard error (NAME as input_name() gives it,
/// the input being read or what is made of it), the -o writer's temporary file removed, exit
/// status 2. Called again as the tool goes from one input to the next.
void on_memory_exhausted(const ToolSpec& tool, std::string_view name);

/// Ends the tool as a refused memory request does (on_memory_exhausted), for a library that
/// reports one instead of throwing.
[[noreturn]] void memory_exhausted();

/// "PROGRAM: TEXT" and a line end on standard error, best effort: there is nowhere left to
/// report a refused message. Unbuffered, so each message is out before the exit status.
void say(const ToolSpec& tool, std::string_view text);

/// A fault of the input NAME, as a compiler names its source: "PROGRAM: NAME:LINE: TEXT", or
/// "PROGRAM: NAME: TEXT" for what belongs to no line (`line` 0).
void say_about(const ToolSpec& tool, std::string_view name, int line, std::string_view text);

/// "PROGRAM: bad command line: TEXT", then the usage line.
void say_bad_command_line(const ToolSpec& tool, std::string_view text);

/// Prints what --help (the usage line and the help) or --version ("PROGRAM VERSION") asks for
/// on standard output; whether every byte was written.
[[nodiscard]] bool print_stop_text(const ToolSpec& tool, ToolCommandLine::Stop stop);

/// A tool's front end: `argv` read by the grammar, then by the tool's `settings(line, cl)`,
/// which fills `cl` or gives the text of what is wrong. Nothing when the tool runs on; else the
/// run is over, --help or --version printed (true when every byte was written) or the bad
/// command line said (false).
template <typename CommandLine, typename Settings>
[[nodiscard]] std::optional<bool> read_command_line(const ToolSpec& tool, int argc, char** argv,
                                                    Settings settings, CommandLine& cl) {
  ToolCommandLine line;
  std::optional<std::string> bad = parse_command_line(tool, argc, argv, line);
  if (!bad && line.stop != ToolCommandLine::Stop::kRun)
    return print_stop_text(tool, line.stop);
  if (!bad)
    bad = settings(line, cl);
  if (bad) {
    say_bad_command_line(tool, *bad);
    return false;
  }
  return std::nullopt;
}

}  // namespace lf
