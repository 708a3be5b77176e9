// Whole runs on data files that describe no sound network, each a small change of the three-bus
// example: the reader refuses them (exit status 2, the failure report after the echo printed so
// far), or the iteration ends without a report (exit status 3, after the matrix). Data that
// never reach a swept voltage, and parallel lines, run as any sound network does.

#include <gtest/gtest.h>

#include <string>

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

// The line table of kLines, and of its first line alone.
const std::string kLineHeading =
    "     NOP A NOQ        Impedancia       Admitancia shunt\r\n"
    "     --------------------------------------------------\r\n";
const std::string kLine1 = "      1     2      0.0200    0.0600     0.0000   0.0300\r\n";
const std::string kLine2 = "      2     3      0.0100    0.0400     0.0000   0.0200\r\n";
const std::string kLineTable = "     NUMERO DE ENLACES    2\r\n" + kLineHeading + kLine1 + kLine2;
const std::string kLineTable1 = "     NUMERO DE ENLACES    1\r\n" + kLineHeading + kLine1;

using test::kFourGo;

// What standard output holds when the run ends.
enum class Echo {
  kBanner,      // the banner alone: the header or a line record was refused
  kLineTable,   // the banner and the line table of kLines: a bus record was refused
  kLineTable1,  // the same with the first line alone
  kMatrix,      // everything up to the matrix, no voltage report
  kWhole,       // the whole report
};

struct Row {
  const char* what;
  std::string data;
  int status;
  std::string last;  // the reason of the failure report, or the last line on standard error
  Echo echo;
};

std::string last_line(const std::string& text) {
  const std::size_t end = text.empty() ? 0 : text.size() - 1;
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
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

TEST_F(SoundNetworkTest, EachFaultEndsWithItsReason) {
  const std::string l2 = "1 2 (0.02,0.06) (0.0,0.03)\n";
  const Row rows[] = {
      {"n of 0", "0 2 0.0001 100 1\n" + kLines + kBuses, 2, "Number of buses 0 is less than 1",
       Echo::kBanner},
      {"n negative", "-3 2 0.0001 100 1\n", 2, "Number of buses -3 is less than 1", Echo::kBanner},
      {"inte negative", "3 -2 0.0001 100 1\n" + kBuses, 2, "Number of lines -2 is negative",
       Echo::kBanner},
      {"icom 4 with n 3", "3 2 0.0001 100 4\n" + kLines + kBuses, 2,
       "Slack bus 4 lies outside buses 1 to 3", Echo::kBanner},
      {"sending end 5", kHeader + l2 + "5 3 (0.01,0.04) (0.0,0.02)\n" + kBuses, 2,
       "Sending-end bus 5 of line 2 lies outside buses 1 to 3", Echo::kBanner},
      {"receiving end 5", kHeader + l2 + "2 5 (0.01,0.04) (0.0,0.02)\n" + kBuses, 2,
       "Receiving-end bus 5 of line 2 lies outside buses 1 to 3", Echo::kBanner},
      {"line from 3 to 3", kHeader + l2 + "3 3 (0.01,0.04) (0.0,0.02)\n" + kBuses, 2,
       "Line 2 joins bus 3 to itself", Echo::kBanner},
      {"zl (0,0)", kHeader + l2 + "2 3 (0,0) (0.0,0.02)\n" + kBuses, 2,
       "Line 2 has a series impedance of zero", Echo::kBanner},
      {"zl (-0,-0)", kHeader + l2 + "2 3 (-0.0,-0) (0.0,0.02)\n" + kBuses, 2,
       "Line 2 has a series impedance of zero", Echo::kBanner},
      {"double circuit", "3 3 0.0001 100 1\n" + kLines + "2 1 (0.02,0.06) (0.0,0.03)\n" + kBuses, 0,
       "RESUMED", Echo::kWhole},
      {"slack of type 2", kHeader + kLines + "(0,0) (0,0) (1.06,0) 2\n" + kBus2 + kBus3, 2,
       "Slack bus 1 has type 2; the slack bus must have type 0", Echo::kLineTable},
      {"slack of type 1", kHeader + kLines + "(0,0) (0,0) (1.06,0) 1\n" + kBus2 + kBus3, 2,
       "Slack bus 1 has type 1; the slack bus must have type 0", Echo::kLineTable},
      {"second bus of type 0", kHeader + kLines + kBus1 + kBus2 + "(0,0) (45,15) (1,0) 0\n", 2,
       "Bus 3 has type 0, but the slack bus is bus 1", Echo::kLineTable},
      {"initial voltage (0,0)", kHeader + kLines + kBus1 + kBus2 + "(0,0) (45,15) (0,-0) 1\n", 2,
       "Bus 3 has an initial voltage of zero", Echo::kLineTable},
      {"bus 3 reached by no line", "3 1 0.0001 100 1\n" + l2 + kBuses, 2,
       "Bus 3 is not connected to the slack bus 1", Echo::kLineTable1},
      {"pbase 0", "3 2 0.0001 0 1\n", 2, "Base power 0.000000E+00 is not a positive finite number",
       Echo::kBanner},
      {"pbase negative", "3 2 0.0001 -100 1\n", 2,
       "Base power -1.000000E+02 is not a positive finite number", Echo::kBanner},
      {"pbase NaN", "3 2 0.0001 nan 1\n", 2, "Base power NAN is not a positive finite number",
       Echo::kBanner},
      {"pbase infinite", "3 2 0.0001 inf 1\n", 2, "Base power INF is not a positive finite number",
       Echo::kBanner},
      {"NaN load", kHeader + kLines + kBus1 + kBus2 + "(0,0) (nan,15) (1,0) 1\n", 3,
       "loadflow: the iteration broke down: sweep 1 left bus 3 without a finite voltage",
       Echo::kMatrix},
      {"infinite load", kHeader + kLines + kBus1 + kBus2 + "(0,0) (inf,15) (1,0) 1\n", 3,
       "loadflow: the iteration broke down: sweep 1 left bus 3 without a finite voltage",
       Echo::kMatrix},
      {"NaN impedance", kHeader + l2 + "2 3 (nan,0.04) (0.0,0.02)\n" + kBuses, 3,
       "loadflow: the iteration broke down: sweep 1 left bus 2 without a finite voltage",
       Echo::kMatrix},
      {"infinite voltage", kHeader + kLines + kBus1 + kBus2 + "(0,0) (45,15) (inf,0) 1\n", 3,
       "loadflow: the iteration broke down: sweep 1 left bus 2 without a finite voltage",
       Echo::kMatrix},
      {"tol NaN", "3 2 nan 100 1\n" + kLines + kBuses, 3,
       "loadflow: the iteration was not started: the tolerance nan is not a number, and no "
       "convergence measure can meet it",
       Echo::kMatrix},
      {"one bus, no line", "1 0 0.0001 100 1\n" + kBus1, 0, "RESUMED", Echo::kWhole},
  };
  const std::string banner = test::banner_bytes();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome o = run(row.data);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, row.status);
    if (row.status == 2) {
      // The reader stops before the first pause: the failure report is all there is.
      EXPECT_EQ(mask_locus_lines(o.err), data_failure("ddidaMOX.dat", row.last));
    } else {
      EXPECT_EQ(last_line(o.err), row.last);
    }
    switch (row.echo) {
    case Echo::kBanner:
      EXPECT_EQ(o.out, banner);
      break;
    case Echo::kLineTable:
      EXPECT_EQ(o.out, banner + kLineTable);
      break;
    case Echo::kLineTable1:
      EXPECT_EQ(o.out, banner + kLineTable1);
      break;
    case Echo::kMatrix:
      EXPECT_NE(o.out.find("LA MATRIZ DE ADMITANCIAS ES:"), std::string::npos);
      EXPECT_EQ(o.out.find("Los Voltajes"), std::string::npos);
      break;
    case Echo::kWhole:
      EXPECT_NE(o.out.find("Perdidas ="), std::string::npos);
      break;
    }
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
