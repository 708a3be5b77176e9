// Every golden case's report read back and printed again through the program's own templates:
// the values read give the bytes the program printed, so that what the reader takes from each
// field is what the statement put there. A report the run cut short is refused.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "driver/encabe.h"
#include "e2e/run_program.h"
#include "export/report_reader.h"
#include "flows/poten.h"
#include "input/echo.h"
#include "report/output.h"
#include "solver/voltage_report.h"
#include "solver/ynodo.h"
#include "support/capture.h"

namespace lf::exporter::test {
namespace {

// A missing value comes back as one too wide for any field of the report: asterisks again.
real printed(const Value& v) {
  return v ? static_cast<real>(*v) : std::numeric_limits<real>::max();
}
integer printed(const std::optional<int>& v) {
  return v ? *v : std::numeric_limits<integer>::max();
}
Complex printed(const Value& re, const Value& im) {
  return {printed(re), printed(im)};
}

void print(const Statement& statement, auto... values) {
  print_statement(kConsoleChannel, statement, values...);
}

// The report's statements in the run's order, with the values read.
std::string print_again(const Report& r) {
  lf::test::ChannelCapture capture;
  print(kBanner);
  print(kLineTableHeading, static_cast<integer>(r.lines.size()));
  for (const EchoLine& l : r.lines)
    print(kLineTableRow, integer{l.from}, integer{l.to}, printed(l.r, l.x), printed(l.g, l.b));
  print(kBusTableHeading);
  for (const EchoBus& b : r.buses)
    print(kBusTableRow, integer{b.number}, printed(b.pg, b.qg), printed(b.pd, b.qd),
          printed(b.v_re, b.v_im), printed(b.type));
  print(kMatrixHeading);
  const std::size_t n = r.buses.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::vector<Value>* part : {&r.matrix.g, &r.matrix.b}) {
      begin_output(kConsoleChannel, kMatrixRow);
      for (std::size_t j = 0; j < n; ++j)
        put_real(printed((*part)[i * n + j]));
      end_output();
    }
    print(kFreeForm);
  }
  print(kVoltageHeading, printed(r.sweeps));
  print(kVoltageColumns);
  for (const Voltage& v : r.voltages)
    print(kVoltageRow, integer{v.bus}, printed(v.vm), printed(v.va));
  print(kFlowHeading);
  for (const Flow& f : r.flows)
    print(kFlowRow, integer{f.from}, integer{f.to}, printed(f.p_from, f.q_from), integer{f.to},
          integer{f.from}, printed(f.p_to, f.q_to));
  print(kLossesRow, printed(r.loss_p, r.loss_q));
  return capture.console();
}

int resumed(const std::string& err) {
  int count = 0;
  for (std::size_t at = err.find("RESUMED\n"); at != std::string::npos;
       at = err.find("RESUMED\n", at + 1))
    ++count;
  return count;
}

TEST(ReportGolden, EveryWholeReportPrintsAgainFromTheValuesRead) {
  int whole = 0;
  for (const auto& entry : e2e::fs::directory_iterator(e2e::kCasesDir)) {
    if (!entry.is_directory())
      continue;
    for (const char* name : {"expected.stdout", "expected.res"}) {
      const e2e::fs::path file = entry.path() / name;
      if (!e2e::fs::exists(file))
        continue;
      SCOPED_TRACE(file.string());
      const std::string bytes = e2e::read_file(file);
      const ReportRead read = read_report(bytes);
      // A whole run passes its four pauses.
      const bool completed = e2e::read_file(entry.path() / "expected.status") == "0\n" &&
                             resumed(e2e::read_file(entry.path() / "expected.stderr")) == 4;
      if (!completed) {
        EXPECT_FALSE(read.report) << "a report the run cut short is read whole";
        continue;
      }
      ASSERT_TRUE(read.report) << read.refusal.line << ": " << read.refusal.text;
      EXPECT_EQ(print_again(*read.report), bytes);
      ++whole;
    }
  }
  // Both files of the whole runs: three-bus, feeder15 and the rest.
  EXPECT_GE(whole, 14);
}

}  // namespace
}  // namespace lf::exporter::test
