// Injections, implied generation and losses summed from the flow table, the base power the
// flows imply, and the checks that report a sum at odds with what the report prints.

#include "export/derived.h"

#include <gtest/gtest.h>

#include <string>

#include "e2e/run_program.h"
#include "export/fixed_text.h"
#include "export/report_reader.h"

namespace lf::exporter::test {
namespace {

Report three_bus(const std::string& losses_line = "") {
  std::string text = e2e::read_file(e2e::kCasesDir / "three-bus" / "expected.res");
  if (!losses_line.empty()) {
    const std::size_t at = text.rfind("         Perdidas =");
    text = text.substr(0, at) + losses_line + "\r\n";
  }
  ReportRead read = read_report(text);
  EXPECT_TRUE(read.report) << read.refusal.text;
  return std::move(*read.report);
}

// Sums done by hand from the three-bus flow table:
//   bus 2: -25.6237 + 43.9244 = 18.3007 MW, -94.4517 + 12.2635 = -82.1882 Mvar; plus its load
//          (20, 10): 38.3007 MW, -72.1882 Mvar
//   line 1: 27.4277 - 25.6237 = 1.8040 MW, 93.4929 - 94.4517 = -0.9588 Mvar
TEST(Derived, ThreeBusSums) {
  const Derived d = derive(three_bus());
  ASSERT_EQ(d.buses.size(), 3u);
  EXPECT_EQ(d.buses[0].p_generation, 27.4277);  // the slack bus: its one line's sending end
  EXPECT_EQ(d.buses[0].q_generation, 93.4929);
  EXPECT_EQ(d.buses[1].p_injection, 18.3007);
  EXPECT_EQ(d.buses[1].q_injection, -82.1882);
  EXPECT_EQ(d.buses[1].p_generation, 38.3007);
  EXPECT_EQ(d.buses[1].q_generation, -72.1882);
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[0].p_loss, 1.804);
  EXPECT_EQ(d.lines[0].q_loss, -0.9588);
  EXPECT_EQ(d.base_mva, 100.0);
}

// The load bus 3 of the example is left by the iteration with a mismatch of 1.2889 MW
// (-43.7111 + 45) and -0.3707 Mvar (-15.3707 + 15): said, not hidden. The losses agree.
TEST(Derived, LoadBusMismatchIsReported) {
  const Derived d = derive(three_bus());
  EXPECT_EQ(d.disagreements,
            (std::vector<std::string>{
                "bus 3 (a load bus): the flows imply an active generation of 1.2889 MW where its "
                "data give 0.0000 MW",
                "bus 3 (a load bus): the flows imply a reactive generation of -0.3707 Mvar where "
                "its data give 0.0000 Mvar"}));
}

// A hand-edited total: the line losses add up to 2.0173 MW and -4.0660 Mvar.
TEST(Derived, EditedLossesAreReported) {
  const Derived d = derive(three_bus("         Perdidas =     3.01727      -4.06603  (MVA)"));
  ASSERT_EQ(d.disagreements.size(), 3u);
  EXPECT_EQ(d.disagreements[0],
            "the active line losses add up to 2.0173 MW where the report prints a total of "
            "3.01727 MW");
}

// A report at odds with itself on every bus gives twenty sentences and a count, as the notes do:
// 30 load buses, each fed by a line from bus 1 that brings 10 MW where the bus loads nothing.
TEST(Derived, DisagreementsAreBounded) {
  Report r;
  r.buses.push_back({1, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0});
  r.voltages.push_back({1, 1.0, 0.0});
  for (int bus = 2; bus <= 31; ++bus) {
    r.buses.push_back({bus, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1});
    r.voltages.push_back({bus, 1.0, 0.0});
    r.lines.push_back({1, bus, 0.01, 0.1, 0.0, 0.0});
    r.flows.push_back({1, bus, 10.0, 0.0, -10.0, 0.0});
  }
  r.loss_p = 0.0;
  r.loss_q = 0.0;
  const Derived d = derive(r);
  ASSERT_EQ(d.disagreements.size(), kMaxDisagreements);
  EXPECT_EQ(d.disagreements.front(),
            "bus 2 (a load bus): the flows imply an active generation of -10.0000 MW where its "
            "data give 0.0000 MW");
  EXPECT_EQ(d.more_disagreements, 30 - kMaxDisagreements);
}

// A missing flow leaves the sums it enters missing, and nothing else.
TEST(Derived, MissingFlowLeavesItsSumsMissing) {
  Report r = three_bus();
  r.flows[0].q_to.reset();
  const Derived d = derive(r);
  EXPECT_FALSE(d.buses[1].q_injection);
  EXPECT_FALSE(d.buses[1].q_generation);
  EXPECT_FALSE(d.lines[0].q_loss);
  EXPECT_EQ(d.buses[1].p_generation, 38.3007);
}

// Every double has its fixed text, however long: a huge one is never cut to nothing.
TEST(FixedText, GivesTheWholeTextOfAnyValue) {
  EXPECT_EQ(fixed(-0.0, 4), "-0.0000");
  EXPECT_EQ(fixed(2.5, 0), "2");
  EXPECT_EQ(fixed(0.125, 2), "0.12");
  EXPECT_EQ(fixed(-1.0 / 0.0, 1), "-inf");
  const std::string huge = fixed(-1e300, 4);
  EXPECT_EQ(huge.size(), 1 + 301 + 5u);
  EXPECT_EQ(huge.substr(0, 4), "-100");
  EXPECT_EQ(huge.substr(huge.size() - 5), ".0000");
}

}  // namespace
}  // namespace lf::exporter::test
