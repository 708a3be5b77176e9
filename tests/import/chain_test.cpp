// Whole chains: a case file imported by loadflow-import, then solved by loadflow in the same
// directory, as a user does in two commands.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "import/import_program.h"

namespace lf::importer::test {
namespace {

using e2e::Outcome;
using e2e::read_file;
using e2e::ScratchDir;

Outcome import_and_solve(const ScratchDir& scratch, const e2e::fs::path& case_file,
                         std::vector<std::string> import_options, const std::string& answers) {
  std::vector<std::string> args = {(kImportCases / case_file).string(), "-o", "ddidaMOX.dat"};
  args.insert(args.end(), import_options.begin(), import_options.end());
  const Outcome imported = run_import(scratch, scratch.run(), args);
  EXPECT_EQ(imported.status, 0) << imported.err;
  e2e::RunOptions options;
  options.input = answers;
  return e2e::run_program(scratch, scratch.run(), options);
}

// The bundled example written as a case file gives the very bytes of its golden run.
TEST(ImportChain, ThreeBusCaseRunsLikeTheBundledExample) {
  ScratchDir scratch;
  const e2e::fs::path golden = e2e::kCasesDir / "three-bus";
  const Outcome o =
      import_and_solve(scratch, "three-bus.m", {"--tol", "0.0001"}, read_file(golden / "stdin"));
  EXPECT_EQ(o.status, std::stoi(read_file(golden / "expected.status")));
  EXPECT_EQ(o.out, read_file(golden / "expected.stdout"));
  EXPECT_EQ(o.err, read_file(golden / "expected.stderr"));
  EXPECT_EQ(read_file(scratch.run() / "dbarnode.res"), read_file(golden / "expected.res"));
}

// The installed 15-bus feeder example: its case file imports to the data file beside it, byte for
// byte, and that runs to the report the exporter's tests read.
TEST(ImportChain, FeederExampleCaseImportsToItsDataFile) {
  ScratchDir scratch;
  const e2e::fs::path feeder = kExamples / "feeder15";
  const Outcome o =
      import_and_solve(scratch, feeder / "feeder15.m", {"--tol", "1e-5"}, "go\ngo\ngo\ngo\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(read_file(scratch.run() / "ddidaMOX.dat"), read_file(feeder / "ddidaMOX.dat"));
  EXPECT_EQ(read_file(scratch.run() / "dbarnode.res"),
            read_file(LOADFLOW_SOURCE_DIR "/tests/cases/feeder15/expected.res"));
}

// A lone bus needs no line: the case of one bus and an empty branch table gives the one-bus
// golden run's network, and the program runs it to the same bytes.
TEST(ImportChain, OneBusCaseWithoutABranchRunsLikeTheOneBusRun) {
  ScratchDir scratch;
  const e2e::fs::path golden = e2e::kCasesDir / "one-bus";
  const std::string one_bus = (scratch.run() / "one-bus.m").string();
  e2e::write_file(one_bus,
                  "function mpc = one_bus\nmpc.version = '2';\nmpc.baseMVA = 100;\n"
                  "mpc.bus = [1 3 0 0 0 0 1 1.06 0 230 1 1.1 0.9];\n"
                  "mpc.gen = [1 0 0 300 -300 1.06 100 1 250 10];\nmpc.branch = [];\n");
  const Outcome o =
      import_and_solve(scratch, one_bus.c_str(), {"--tol", "0.0001"}, read_file(golden / "stdin"));
  // The golden data file spells the tolerance 0.0001.
  EXPECT_EQ(read_file(scratch.run() / "ddidaMOX.dat"), "1 0 1e-04 100 1\n(0,0) (0,0) (1.06,0) 0\n");
  EXPECT_EQ(o.status, std::stoi(read_file(golden / "expected.status")));
  EXPECT_EQ(o.out, read_file(golden / "expected.stdout"));
  EXPECT_EQ(o.err, read_file(golden / "expected.stderr"));
  EXPECT_EQ(read_file(scratch.run() / "dbarnode.res"), read_file(golden / "expected.res"));
}

struct BusVoltage {
  int bus = 0;
  double magnitude = 0, angle = 0;
};

// The voltage lines of a report: bus, magnitude, angle under the "Nodo Magnitud Angulo" head.
std::vector<BusVoltage> voltages(const std::string& report) {
  std::vector<BusVoltage> out;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line) && line.find("Magnitud") == std::string::npos) {
  }
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    BusVoltage v;
    if (!(fields >> v.bus >> v.magnitude >> v.angle))
      break;
    out.push_back(v);
  }
  return out;
}

// The five-bus textbook network in five-bus.m, solved with its generation at South held at
// 40 MW and 30 Mvar. The book gives the solution to three decimals of magnitude and one of
// angle (degrees); each figure must agree to half a unit in its last place, widened by half a
// unit of the report's own last place (five decimals of magnitude, three of angle), since the
// figures compared are the printed ones.
TEST(ImportChain, FiveBusTextbookNetworkMeetsItsPublishedSolution) {
  ScratchDir scratch;
  const Outcome o = import_and_solve(scratch, "five-bus.m", {}, "go\ngo\ngo\ngo\n");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<BusVoltage> got = voltages(read_file(scratch.run() / "dbarnode.res"));
  // clang-format off
  const std::vector<BusVoltage> published = {
      {1, 1.060,  0.0},  // North, slack
      {2, 1.047, -2.8},  // South
      {3, 1.024, -5.0},  // Lake
      {4, 1.024, -5.3},  // Main
      {5, 1.018, -6.2},  // Elm
  };
  // clang-format on
  ASSERT_EQ(got.size(), published.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(published[i].bus);
    EXPECT_EQ(got[i].bus, published[i].bus);
    EXPECT_LE(std::abs(got[i].magnitude - published[i].magnitude), 0.0005 + 0.000005);
    EXPECT_LE(std::abs(got[i].angle - published[i].angle), 0.05 + 0.0005);
  }
}

// The 12-bus feeder published in ohms and kW (feeder-ohm.m), converted by its own statements,
// against a double-precision Newton solution of the same per-unit network (Python floats,
// mismatch below 1e-14): every printed figure within one unit of its last place (five
// decimals of magnitude, three of angle in degrees); the iteration runs in single precision.
TEST(ImportChain, FeederInOhmsAndKilowattsMeetsANewtonSolution) {
  ScratchDir scratch;
  const Outcome o =
      import_and_solve(scratch, "feeder-ohm.m", {"--tol", "1e-07"}, "go\ngo\ngo\ngo\n");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<BusVoltage> got = voltages(read_file(scratch.run() / "dbarnode.res"));
  // clang-format off
  const std::vector<BusVoltage> newton = {
      {1, 1.0000000,  0.00000}, {2, 0.9992255, -0.00000}, {3, 0.9954870, -0.00155},
      {4, 0.9929648, -0.00193}, {5, 0.9907234, -0.00495}, {6, 0.9856926, -0.08457},
      {7, 0.9837461, -0.20643}, {8, 0.9815140, -0.18936}, {9, 0.9795403, -0.21107},
      {10, 0.9780398, -0.22352}, {11, 0.9778811, -0.22129}, {12, 0.9777101, -0.21917},
  };
  // clang-format on
  ASSERT_EQ(got.size(), newton.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(newton[i].bus);
    EXPECT_EQ(got[i].bus, newton[i].bus);
    EXPECT_LE(std::abs(got[i].magnitude - newton[i].magnitude), 0.00001);
    EXPECT_LE(std::abs(got[i].angle - newton[i].angle), 0.001);
  }
}

}  // namespace
}  // namespace lf::importer::test
