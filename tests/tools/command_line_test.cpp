// The companion tools' one command-line grammar: both value forms, the operands, "--", the
// options that stop the parse, and every fault it names.

#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lf::test {
namespace {

constexpr OptionSpec kOptions[] = {{"-o", true}, {"--tol", true}, {"--flat", false}};
constexpr ToolSpec kTool = {"tool", "1.0", "usage: tool\n", "help\n", "case file", kOptions};

struct Parsed {
  std::optional<std::string> error;
  ToolCommandLine line;
};

Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tool");
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  Parsed p;
  p.error = parse_command_line(kTool, static_cast<int>(argv.size()), argv.data(), p.line);
  return p;
}

TEST(CommandLine, ReadsBothValueFormsOperandsAndFlags) {
  struct Row {
    std::vector<std::string> args;
    std::optional<std::string> operand, output, tol;
    bool flat;
  };
  const Row rows[] = {
      {{"c.m", "-o", "x", "--tol", "1e-3"}, "c.m", "x", "1e-3", false},
      {{"--tol=1e-3", "c.m", "--flat"}, "c.m", std::nullopt, "1e-3", true},
      // A long option's value may hold "=" and begin with "-"; "-" is an operand.
      {{"--tol==2", "-o", "-x", "-"}, "-", "-x", "=2", false},
      // After "--" everything is an operand, an option's spelling too.
      {{"--flat", "--", "--tol"}, "--tol", std::nullopt, std::nullopt, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front());
    const Parsed p = parse(row.args);
    EXPECT_EQ(p.error, std::nullopt);
    EXPECT_EQ(p.line.stop, ToolCommandLine::Stop::kRun);
    EXPECT_EQ(p.line.operand, row.operand);
    EXPECT_EQ(p.line.value("-o"), row.output);
    EXPECT_EQ(p.line.value("--tol"), row.tol);
    EXPECT_EQ(p.line.has("--flat"), row.flat);
  }
}

TEST(CommandLine, HelpAndVersionStopTheParseWhateverFollows) {
  EXPECT_EQ(parse({"--help", "--bogus"}).line.stop, ToolCommandLine::Stop::kHelp);
  EXPECT_EQ(parse({"c.m", "-h", "-o"}).line.stop, ToolCommandLine::Stop::kHelp);
  EXPECT_EQ(parse({"--version", "a", "b"}).line.stop, ToolCommandLine::Stop::kVersion);
  // A fault before them is still a fault.
  EXPECT_EQ(parse({"--bogus", "--help"}).error, "unknown option '--bogus'");
}

TEST(CommandLine, NamesEveryFault) {
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"--bogus=1"}, "unknown option '--bogus=1'"},
      {{"--flat=yes"}, "unknown option '--flat=yes'"},
      {{"--help=x"}, "unknown option '--help=x'"},
      // Only a long option takes "=": a short one would be a name beginning "=".
      {{"-o=x"}, "unknown option '-o=x'"},
      {{"-x\x1b"}, "unknown option '-x\\x1B'"},
      {{"c.m", "-o"}, "-o needs a value"},
      {{"--tol="}, "--tol needs a value"},
      {{"-o", ""}, "-o needs a value"},
      {{"-o", "a", "-o=b"}, "unknown option '-o=b'"},
      {{"--tol", "1", "--tol=2"}, "--tol given twice"},
      {{"--flat", "c.m", "--flat"}, "--flat given twice"},
      {{"a.m", "b\a.m"}, "a second case file 'b\\x07.m'"},
  };
  for (const auto& [args, error] : rows) {
    SCOPED_TRACE(error);
    EXPECT_EQ(parse(args).error, error);
  }
}

}  // namespace
}  // namespace lf::test
