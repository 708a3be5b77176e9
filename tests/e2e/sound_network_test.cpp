// Whole runs on data files that describe no sound network, each a small change of the three-bus
// example: the reader refuses them (exit status 2, the failure report after the echo printed so
// far), or the iteration ends without a report (exit status 3, after the matrix). Data that
// never reach a swept voltage, and parallel lines, run as any sound network does; the golden
// cases double-circuit and one-bus run a second circuit and a lone bus whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_program.h"
#include "support/text.h"

namespace lf::e2e {
namespace {

const std::string kHeader = "3 2 0.0001 100 1\n";
const std::string kLines =
    "1 2 (0.02,0.06) (0.0,0.03)\n"
    "2 3 (0.01,0.04) (0.0,0.02)\n";
const std::string kBus1 = "(0,0) (0,0) (1.06,0) 0\n";
const std::string kBus2 = "(40,30) (20,10) (1,0) 2\n";
const std::string kBus3 = "(0,0) (45,15) (1,0) 1\n";
const std::string kBuses = kBus1 + kBus2 + kBus3;

using test::kFourGo;
using test::kPausePrompt;

// One line of the three-bus example's report and what stands in its place.
struct Edit {
  std::string line;
  std::string instead;
};

// The example's report (tests/cases/three-bus) up to the end of the banner, of the line table
// (before the empty line that opens the bus table) or of the matrix, with `edits` made.
enum class Upto { kBanner, kLineTable, kMatrix };

std::string example_report(Upto upto, const std::vector<Edit>& edits = {}) {
  std::string out = read_file(kCasesDir / "three-bus" / "expected.stdout");
  const char* const ends[] = {"     NUMERO DE ENLACES", "\r\n    ---------",
                              "---------------------------------------------------------------"
                              "------------\r\n    Los Voltajes"};
  const std::size_t end = out.find(ends[static_cast<int>(upto)]);
  EXPECT_NE(end, std::string::npos);
  out.resize(end);
  for (const Edit& edit : edits) {
    const std::size_t at = out.find(edit.line + "\r\n");
    EXPECT_NE(at, std::string::npos) << edit.line;
    if (at != std::string::npos)
      out.replace(at, edit.line.size(), edit.instead);
  }
  return out;
}

std::string pauses(int count) {
  std::string err;
  for (int i = 0; i < count; ++i)
    err += kPausePrompt + "RESUMED\n";
  return err;
}

class SoundNetworkTest : public ::testing::Test {
 protected:
  static Outcome run(const std::string& data) {
    ScratchDir scratch;
    write_file(scratch.run() / "ddidaMOX.dat", data);
    RunOptions options;
    options.input = kFourGo;
    Outcome o = run_program(scratch, scratch.run(), options);
    EXPECT_EQ(read_file(scratch.run() / "dbarnode.res"), o.out) << "results file";
    return o;
  }
};

// Every check of the reader, the record it names and the echo before it, is tested from memory
// (tests/input/network_reader_test.cpp); a whole run shows the failure report after the echo
// printed so far, on both channels, with exit status 2 and no pause.
TEST_F(SoundNetworkTest, ARefusalFollowsTheEchoPrintedSoFar) {
  const std::string l2 = "1 2 (0.02,0.06) (0.0,0.03)\n";
  struct Row {
    const char* what;
    std::string data;
    std::string reason;
    Upto echo;
  };
  const Row rows[] = {
      {"the header: icom 4 with n 3", "3 2 0.0001 100 4\n" + kLines + kBuses,
       "Slack bus 4 lies outside buses 1 to 3", Upto::kBanner},
      {"a line record: from 3 to 3", kHeader + l2 + "3 3 (0.01,0.04) (0.0,0.02)\n" + kBuses,
       "Line 2 joins bus 3 to itself", Upto::kBanner},
      {"a bus record: a second bus of type 0",
       kHeader + kLines + kBus1 + kBus2 + "(0,0) (45,15) (1,0) 0\n",
       "Bus 3 has type 0, but the slack bus is bus 1", Upto::kLineTable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome o = run(row.data);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(mask_locus_lines(o.err), data_failure("ddidaMOX.dat", row.reason));
    EXPECT_EQ(o.out, example_report(row.echo));
  }
}

// A NaN or an infinity that reaches a swept voltage, or a NaN tolerance, ends the iteration
// after the matrix: the example's report up to there, but for the echo of the changed value
// and what it makes of the matrix, then one line on standard error and exit status 3.
TEST_F(SoundNetworkTest, ANonFiniteValueEndsTheIterationAfterTheMatrix) {
  const std::string l2 = "1 2 (0.02,0.06) (0.0,0.03)\n";
  const std::string bus3_row =
      "     3    0.0000    0.0000   45.0000   15.0000     1.00     0.00     1";
  const std::string broke_at_3 =
      "loadflow: the iteration broke down: sweep 1 left bus 3 without a finite voltage";
  const std::string broke_at_2 =
      "loadflow: the iteration broke down: sweep 1 left bus 2 without a finite voltage";
  const std::string nan = "       NaN";  // the blank between entries and F9.4
  struct Row {
    const char* what;
    std::string data;
    std::string message;
    std::vector<Edit> edits;
  };
  const Row rows[] = {
      {"NaN load",
       kHeader + kLines + kBus1 + kBus2 + "(0,0) (nan,15) (1,0) 1\n",
       broke_at_3,
       {{bus3_row, "     3    0.0000    0.0000       NaN   15.0000     1.00     0.00     1"}}},
      {"infinite load",
       kHeader + kLines + kBus1 + kBus2 + "(0,0) (inf,15) (1,0) 1\n",
       broke_at_3,
       {{bus3_row, "     3    0.0000    0.0000 +Infinity   15.0000     1.00     0.00     1"}}},
      {"infinite voltage",
       kHeader + kLines + kBus1 + kBus2 + "(0,0) (45,15) (inf,0) 1\n",
       broke_at_2,
       {{bus3_row, "     3    0.0000    0.0000   45.0000   15.0000     +Inf     0.00     1"}}},
      // 1/zl of line 2 is NaN in both parts: so is every entry of buses 2 and 3 that it enters.
      {"NaN impedance",
       kHeader + l2 + "2 3 (nan,0.04) (0.0,0.02)\n" + kBuses,
       broke_at_2,
       {{"      2     3      0.0100    0.0400     0.0000   0.0200",
         "      2     3         NaN    0.0400     0.0000   0.0200"},
        {"   -5.0000   10.8824   -5.8824", "   -5.0000" + nan + nan},
        {"   15.0000  -38.4794   23.5294", "   15.0000" + nan + nan},
        {"    0.0000   -5.8824    5.8824", "    0.0000" + nan + nan},
        {"    0.0000   23.5294  -23.5094", "    0.0000" + nan + nan}}},
      {"tol NaN",
       "3 2 nan 100 1\n" + kLines + kBuses,
       "loadflow: the iteration was not started: the tolerance nan is not a number, and no "
       "convergence measure can meet it",
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome o = run(row.data);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err, pauses(2) + row.message + "\n");
    EXPECT_EQ(o.out, example_report(Upto::kMatrix, row.edits));
  }
}

// The slack bus's powers reach no swept voltage: the run is the example's but for their echo,
// the F9.4 fields of NaN and of the infinities.
TEST_F(SoundNetworkTest, NonFiniteSlackPowersChangeOnlyTheirEcho) {
  const Outcome o = run(kHeader + kLines + "(nan,inf) (-inf,nan) (1.06,0) 0\n" + kBus2 + kBus3);
  const fs::path example = kCasesDir / "three-bus";
  std::string out = read_file(example / "expected.stdout");
  const std::string row =
      "     1    0.0000    0.0000    0.0000    0.0000     1.06     0.00     0\r\n";
  const std::size_t at = out.find(row);
  ASSERT_NE(at, std::string::npos);
  out.replace(at, row.size(),
              "     1       NaN +Infinity -Infinity       NaN     1.06     0.00     0\r\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, read_file(example / "expected.stderr"));
  EXPECT_EQ(o.out, out);
}

// The section of the report from the matrix heading to the line flows: the matrix, the sweep
// count and the voltages.
std::string matrix_and_voltages(const std::string& out) {
  const std::size_t from = out.find("LA MATRIZ");
  const std::size_t to = out.find("El flujo");
  EXPECT_NE(from, std::string::npos);
  EXPECT_NE(to, std::string::npos);
  return out.substr(from, to - from);
}

// Two circuits 1-2 (numbered 1 and 3, in opposite orientations) against one with their combined
// admittance. Every reciprocal and sum is exact: 1/(0.25+j0.25) = 2-j2 per circuit, twice that
// for 0.125+j0.125; shunts j0.0625 each against j0.125.
TEST_F(SoundNetworkTest, DoubleCircuitEqualsOneLineOfTheCombinedAdmittance) {
  const std::string buses = kBus1 + kBus2 + kBus3;
  const Outcome two =
      run("3 3 0.0001 100 1\n"
          "1 2 (0.25,0.25) (0,0.0625)\n"
          "2 3 (0.125,0.5) (0,0)\n"
          "2 1 (0.25,0.25) (0,0.0625)\n" +
          buses);
  const Outcome one =
      run("3 2 0.0001 100 1\n"
          "1 2 (0.125,0.125) (0,0.125)\n"
          "2 3 (0.125,0.5) (0,0)\n" +
          buses);
  ASSERT_EQ(two.status, 0);
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(matrix_and_voltages(two.out), matrix_and_voltages(one.out));
  EXPECT_NE(two.out.find("    4.0000   -4.0000    0.0000\r\n"), std::string::npos);
}

}  // namespace
}  // namespace lf::e2e
