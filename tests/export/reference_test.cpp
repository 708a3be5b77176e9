// Newton's answer beside the program's: on every golden case that both the program and Newton's
// method solve, its voltages meet the power equations (formed here anew, from the lines by the
// program's rules: parallel lines add up) to 1e-9 pu, and at a tolerance of 1e-6 the program's
// printed answer agrees with it to 1e-4 pu in magnitude and 0.01 degree in angle; where the data
// file is not at hand the echo gives the network, saying so; a network Newton's method cannot
// solve says so and gives no voltages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "export/export_program.h"
#include "export/reference_answer.h"
#include "export/reference_network.h"
#include "export/report_reader.h"

namespace lf::exporter::test {
namespace {

using C = std::complex<double>;
using e2e::read_file;
using e2e::ScratchDir;
using e2e::write_file;
using nlohmann::json;

// The largest mismatch of voltages `v` on `net`: the matrix from the lines (each adds 1/z + y
// to both diagonals and -1/z between its ends), then s - V conj(Y V) where the bus type fixes
// a power.
double largest_mismatch(const reference::Network& net, const std::vector<C>& v) {
  const std::size_t n = net.buses.size();
  std::vector<std::vector<C>> y(n, std::vector<C>(n));
  for (const reference::Line& l : net.lines) {
    const auto a = static_cast<std::size_t>(l.from - 1), b = static_cast<std::size_t>(l.to - 1);
    y[a][a] += 1.0 / l.z + l.y;
    y[b][b] += 1.0 / l.z + l.y;
    y[a][b] -= 1.0 / l.z;
    y[b][a] -= 1.0 / l.z;
  }
  double largest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    C current = 0;
    for (std::size_t j = 0; j < n; ++j)
      current += y[i][j] * v[j];
    const C s = v[i] * std::conj(current);
    const reference::Bus& bus = net.buses[i];
    if (bus.kind != reference::BusKind::kSlack)
      largest = std::max(largest, std::abs(bus.s.real() - s.real()));
    if (bus.kind == reference::BusKind::kLoad)
      largest = std::max(largest, std::abs(bus.s.imag() - s.imag()));
  }
  return largest;
}

// The golden cases whose report is whole: their data files and reports.
struct Golden {
  std::string name, data, report;
};

std::vector<Golden> whole_golden_cases() {
  std::vector<Golden> cases;
  for (const auto& entry : e2e::fs::directory_iterator(e2e::kCasesDir)) {
    const e2e::fs::path data = entry.path() / "ddidaMOX.dat", res = entry.path() / "expected.res";
    if (!e2e::fs::exists(data) || !e2e::fs::exists(res))
      continue;
    std::string report = read_file(res);
    if (read_report(report).report)
      cases.push_back({entry.path().filename().string(), read_file(data), std::move(report)});
  }
  std::sort(cases.begin(), cases.end(), [](auto& a, auto& b) { return a.name < b.name; });
  return cases;
}

TEST(Reference, NewtonMeetsThePowerEquationsOnEveryGoldenCase) {
  int solved = 0;
  for (const Golden& g : whole_golden_cases()) {
    SCOPED_TRACE(g.name);
    const Report report = *read_report(g.report).report;
    Result<DataFile, Failure> data = read_data_file(g.data, report);
    ASSERT_TRUE(data.ok()) << data.fault().text;
    const ReferenceAnswer a =
        reference_answer(report, data.value().network, data.value().base_mva, {});
    ASSERT_TRUE(a.newton.converged) << a.newton.failure;
    EXPECT_LT(largest_mismatch(data.value().network, a.newton.v), 1e-9);
    ++solved;
  }
  // three-bus, double-circuit, feeder15, both two-bus examples, no-sweep-tol-ten, one-bus
  EXPECT_GE(solved, 7);
}

// Each golden data file at a tolerance of 1e-6, run by the program and exported with Newton's
// answer beside it from the data file.
TEST(Reference, AtTolerance1e6TheProgramAgreesWithNewton) {
  int compared = 0;
  for (const Golden& g : whole_golden_cases()) {
    SCOPED_TRACE(g.name);
    // The header's third value is the tolerance.
    std::string data = g.data;
    std::size_t at = 0;
    for (int skip = 0; skip < 2; ++skip)
      at = data.find_first_not_of(' ', data.find(' ', data.find_first_not_of(' ', at)));
    data.replace(at, data.find(' ', at) - at, "1e-6");
    ScratchDir scratch;
    write_file(scratch.run() / "ddidaMOX.dat", data);
    e2e::RunOptions run;
    run.input = "go\ngo\ngo\ngo\n";
    const e2e::Outcome solved = e2e::run_program(scratch, scratch.run(), run);
    ASSERT_EQ(solved.status, 0) << solved.err;
    const e2e::Outcome o = run_export(scratch, scratch.run(), {"--reference", "--format", "json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const json doc = json::parse(o.out);
    EXPECT_EQ(doc["run"]["tolerance"], 1e-6);
    const json& ref = doc["reference"];
    EXPECT_EQ(ref["network_from"], "data file");
    EXPECT_EQ(ref["data_file"], "ddidaMOX.dat");
    ASSERT_EQ(ref["converged"], true) << ref.dump();
    EXPECT_LT(ref["difference"]["vm"]["pu"].get<double>(), 1e-4);
    EXPECT_LT(ref["difference"]["va"]["deg"].get<double>(), 0.01);
    EXPECT_LT(ref["largest_mismatch_pu"].back().get<double>(), 1e-10);
    EXPECT_NE(o.err.find("the tolerance 1e-6 bounds"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Newton's method in double precision (the network from ddidaMOX.dat) "
                         "meets the powers to "),
              std::string::npos)
        << o.err;
    ++compared;
  }
  EXPECT_GE(compared, 7);
}

// The three-bus report alone, beside another network's data file, and with data files named:
// the echo stands in, saying why, and a named file must be the report's.
TEST(Reference, WhereTheNetworkComesFrom) {
  ScratchDir scratch;
  const e2e::fs::path dir = scratch.run();
  const e2e::fs::path three = e2e::kCasesDir / "three-bus";
  e2e::fs::copy_file(three / "expected.res", dir / "dbarnode.res");
  const auto reference_of = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"--reference", "--format", "json"});
    const e2e::Outcome o = run_export(scratch, dir, args);
    EXPECT_EQ(o.status, 0) << o.err;
    return std::pair{json::parse(o.out)["reference"], o.err};
  };
  auto [alone, alone_err] = reference_of({});
  EXPECT_EQ(alone["network_from"], "report echo");
  EXPECT_EQ(alone["why_echo"], "no ddidaMOX.dat beside it: No such file or directory");
  EXPECT_EQ(alone["converged"], true);
  // The echo's digits are the data's here, but for the slack bus's 1.06 as a float: within the
  // program's own agreement at 1e-4.
  EXPECT_LT(alone["difference"]["vm"]["pu"].get<double>(), 1e-4);
  EXPECT_NE(alone_err.find("Newton's method in double precision (the network from the report's "
                           "echo at its printed digits, no ddidaMOX.dat beside it: No such file "
                           "or directory) meets the powers to "),
            std::string::npos)
      << alone_err;

  std::string other = read_file(three / "ddidaMOX.dat");
  other.replace(other.find("(45,15)"), 7, "(46,15)");
  write_file(dir / "ddidaMOX.dat", other);
  auto [beside, beside_err] = reference_of({});
  EXPECT_EQ(beside["network_from"], "report echo");
  EXPECT_EQ(beside["why_echo"],
            "ddidaMOX.dat beside it is not its data file: it does not give the network of the "
            "report: bus 3's active load is 45.0000 in the report and 46.00000000 in the data "
            "file");

  write_file(dir / "its.dat", read_file(three / "ddidaMOX.dat"));
  auto [named, named_err] = reference_of({"--data", "its.dat"});
  EXPECT_EQ(named["network_from"], "data file");
  EXPECT_EQ(named["data_file"], "its.dat");
  EXPECT_EQ(named["why_echo"], nullptr);

  const e2e::Outcome wrong =
      run_export(scratch, dir, {"--data", "ddidaMOX.dat", "--format", "json"});
  EXPECT_EQ(wrong.status, 4);
  EXPECT_EQ(wrong.out, "");
  EXPECT_NE(wrong.err.find("loadflow-export: ddidaMOX.dat: it does not give the network of the "
                           "report: bus 3's active load"),
            std::string::npos)
      << wrong.err;
  // The data file read beside the report is an input as a named one is: -o never replaces it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--reference"}, {"--data", "its.dat"}}) {
    const std::string target = args.size() == 1 ? "ddidaMOX.dat" : "its.dat";
    std::vector<std::string> over = args;
    over.insert(over.end(), {"--format", "json", "-o", target});
    const std::string before = read_file(dir / target);
    const e2e::Outcome refused = run_export(scratch, dir, over);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the output " + target + " is the data file " + target + "\n"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(read_file(dir / target), before);
  }
  write_file(dir / "bad.dat", "3 2 0.0001 100 1\n1 2 (0.02,0.06) 0\n");
  const e2e::Outcome bad = run_export(scratch, dir, {"--data", "bad.dat", "--format", "json"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("loadflow-export: bad.dat: the program would refuse it: "),
            std::string::npos)
      << bad.err;
}

// The two-bus report with its load edited in the echo to 500 + j200 MW, past what its line can
// carry: Newton's method runs its 30 iterations and gives no answer, and says so.
TEST(Reference, NewtonWithoutAnAnswerSaysSo) {
  ScratchDir scratch;
  std::string report = read_file(e2e::kCasesDir / "gauss-two-bus-load" / "expected.res");
  const std::string row = "     2    0.0000    0.0000   50.0000   20.0000";
  report.replace(report.find(row), row.size(), "     2    0.0000    0.0000  500.0000  200.0000");
  write_file(scratch.run() / "dbarnode.res", report);
  const e2e::Outcome o = run_export(scratch, scratch.run(), {"--reference", "--format", "json"});
  ASSERT_EQ(o.status, 0) << o.err;
  const json ref = json::parse(o.out)["reference"];
  EXPECT_EQ(ref["converged"], false);
  EXPECT_EQ(ref["iterations"], 30);
  EXPECT_EQ(ref["largest_mismatch_pu"].size(), 31u);
  EXPECT_EQ(ref["buses"], nullptr);
  EXPECT_EQ(ref["difference"], nullptr);
  EXPECT_EQ(ref["failure"], "the largest mismatch is still above 1e-10 pu after 30 iterations");
  EXPECT_NE(o.err.find("does not converge and gives no answer: the largest mismatch is still "
                       "above 1e-10 pu after 30 iterations\n"),
            std::string::npos)
      << o.err;
}

}  // namespace
}  // namespace lf::exporter::test
