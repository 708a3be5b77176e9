// The companion tools' command-line grammar, one option at a time, and the messages around it.

#include "tools/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "tools/output_file.h"
#include "tools/shown.h"
#include "tools/whole_file.h"

namespace lf {

// Turns argv into a ToolCommandLine by checking each argument against the tool's OptionSpec table,
// and puts file reading, file writing and messages behind one wording. Parsing stops at the first
// fault or at a help or version request, and faults come back as text for the caller to print. The
// input and output wrappers report their own failures through say() and return only success. The
// out-of-memory path stands apart: its message is prepared in a static buffer beforehand, so
// on_memory_exhausted() has to run before memory_exhausted() has anything to print.
bool ToolCommandLine::has(std::string_view name) const {
  for (const auto& [given, value] : options) {
    if (given == name)
      return true;
  }
  return false;
}

// A flag that was given yields an empty string, not nullopt, so has() is the clearer test for
// flags.
std::optional<std::string> ToolCommandLine::value(std::string_view name) const {
  for (const auto& [given, value] : options) {
    if (given == name)
      return value;
  }
  return std::nullopt;
}

namespace {

const OptionSpec* find_option(const ToolSpec& tool, std::string_view name) {
  for (const OptionSpec& option : tool.options) {
    if (option.name == name)
      return &option;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> parse_command_line(const ToolSpec& tool, int argc, char** argv,
                                              ToolCommandLine& line) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view whole = argv[i];
    // The empty() test comes before whole[0], and makes an empty argument an operand.
    if (options_done || whole.empty() || whole[0] != '-' || whole == "-") {
      if (line.operand)
        return "a second " + std::string(tool.operand) + " '" + shown(whole) + "'";
      line.operand = std::string(whole);
      continue;
    }
    if (whole == "--") {
      options_done = true;
      continue;
    }
    if (whole == "-h" || whole == "--help" || whole == "--version") {
      // Faults are found left to right: "--bad --help" reports the unknown option, while "--help
      // --bad" shows the help.
      line.stop =
          whole == "--version" ? ToolCommandLine::Stop::kVersion : ToolCommandLine::Stop::kHelp;
      return std::nullopt;
    }
    // Only a long option takes its value after "=": "-o=x" would be a file named "=x".
    std::string_view name = whole;
    std::optional<std::string_view> value;
    // The split is at the first "=": "--tol=a=b" gives name "--tol" and value "a=b".
    if (const std::size_t eq = whole.find('='); whole.rfind("--", 0) == 0 && eq != whole.npos) {
      name = whole.substr(0, eq);
      value = whole.substr(eq + 1);
    }
    const OptionSpec* option = find_option(tool, name);
    if (!option || (value && !option->takes_value))
      return "unknown option '" + shown(whole) + "'";
    if (option->takes_value && !value) {
      if (i + 1 == argc)
        return std::string(name) + " needs a value";
      // The next argument is taken whatever it looks like, so "-o --help" names a file "--help";
      // the increment keeps the loop from parsing it again.
      value = argv[++i];
    }
    if (line.has(option->name))
      return std::string(name) + " given twice";
    // Catches both "--tol=" and a separate empty argument.
    if (option->takes_value && value->empty())
      return std::string(name) + " needs a value";
    // The stored name is a view into the tool's option table, which must outlive the parsed line.
    line.options.emplace_back(option->name, value ? std::string(*value) : std::string());
  }
  return std::nullopt;
}

std::string input_name(std::string_view path) {
  return path == "-" ? std::string("standard input") : shown(path);
}

bool read_input(const ToolSpec& tool, const std::string& path, std::string_view kind,
                std::string& text) {
  const std::optional<WholeFileFailure> why = read_whole_file(path, text);
  if (!why)
    return true;
  const std::string name = input_name(path);
  say(tool, why->too_large
                ? name + ": the " + std::string(kind) + " is larger than " + kWholeFileLimitText
                : "cannot read " + std::string(kind) + " " + name + ": " + why->reason);
  return false;
}

bool write_output(const ToolSpec& tool, const std::string& path, std::string_view text,
                  const std::vector<InputFile>& inputs) {
  const OutputWrite wrote = write_output_file(path, text, inputs);
  // Both can be set, as when a write in place fails partway, so the notice is said first.
  if (wrote.notice)
    say(tool, *wrote.notice);
  if (wrote.failure)
    say(tool, *wrote.failure);
  return !wrote.failure;
}

namespace {

// The line a refused memory request says, made while memory was there: a shown() name is at
// most kShownLimit characters of four bytes.
char g_memory_line[1024];
std::size_t g_memory_line_size = 0;

// Allocates nothing, since memory has just been refused; _exit also skips destructors and stdio
// flushing.
[[noreturn]] void end_for_memory() {
  (void)!::write(STDERR_FILENO, g_memory_line, g_memory_line_size);
  remove_temporary_output();
  ::_exit(2);
}

}  // namespace

void on_memory_exhausted(const ToolSpec& tool, std::string_view name) {
  const std::string line =
      std::string(tool.program) + ": not enough memory to read " + std::string(name) + "\n";
  // An overlong line is cut, losing its line end; write() takes the size, so no terminator is
  // needed.
  g_memory_line_size = std::min(line.size(), sizeof g_memory_line);
  std::memcpy(g_memory_line, line.data(), g_memory_line_size);
  // Installed only once the buffer is filled; on a later call, a refusal while the new line is
  // built still prints the previous name.
  std::set_new_handler(end_for_memory);
}

void memory_exhausted() {
  end_for_memory();
}

void say(const ToolSpec& tool, std::string_view text) {
  const std::string line = std::string(tool.program) + ": " + std::string(text) + "\n";
  static_cast<void>(std::fputs(line.c_str(), stderr));
}

void say_about(const ToolSpec& tool, std::string_view name, int line, std::string_view text) {
  const std::string at = line > 0 ? std::to_string(line) + ":" : std::string();
  say(tool, std::string(name) + ":" + at + " " + std::string(text));
}

void say_bad_command_line(const ToolSpec& tool, std::string_view text) {
  const std::string lines = std::string(tool.program) + ": bad command line: " + std::string(text) +
                            "\n" + std::string(tool.usage);
  static_cast<void>(std::fputs(lines.c_str(), stderr));
}

bool print_stop_text(const ToolSpec& tool, ToolCommandLine::Stop stop) {
  const std::string text = stop == ToolCommandLine::Stop::kVersion
                               ? std::string(tool.program) + " " + std::string(tool.version) + "\n"
                               : std::string(tool.usage) + std::string(tool.help);
  const bool written = std::fputs(text.c_str(), stdout) >= 0;
  // fputs may only fill the buffer, so a full disk can first show at the flush.
  return written && std::fflush(stdout) == 0;
}

}  // namespace lf
