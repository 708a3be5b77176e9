// Injections, implied generation and losses summed from the flow table, the base power the
// flows imply, and the checks that report a sum at odds with what the report prints.

#include "export/derived.h"

#include <gtest/gtest.h>

#include <string>

#include "e2e/run_program.h"
#include "export/fixed_text.h"
#include "export/report_reader.h"
#include "export/residual.h"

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

// The residual worked out by hand from the three-bus report, the data's generation less what
// the flows imply:
//   bus 1 (slack): none, the answer decides its powers
//   bus 2 (regulated, 40 MW): 40 - (-25.6237 + 43.9244 + 20) = 1.6993 MW; its Mvar are free
//   bus 3 (load, 45 + j15 MW): 0 - (-43.7111 + 45) = -1.2889 MW, 0 - (-15.3707 + 15) = 0.3707 Mvar
// It is the answer's residual, not a contradiction of the report: no check disagrees.
TEST(Derived, ThreeBusResidual) {
  const Report r = three_bus();
  const Derived d = derive(r);
  EXPECT_TRUE(d.disagreements.empty());
  EXPECT_FALSE(d.buses[0].p_mismatch);
  EXPECT_FALSE(d.buses[0].q_mismatch);
  EXPECT_EQ(d.buses[1].p_mismatch, 1.6993);
  EXPECT_FALSE(d.buses[1].q_mismatch);
  EXPECT_EQ(d.buses[2].p_mismatch, -1.2889);
  EXPECT_EQ(d.buses[2].q_mismatch, 0.3707);
  const LargestMismatch m = largest_mismatch(r, d);
  EXPECT_EQ(m.p_mw, 1.6993);
  EXPECT_EQ(m.p_bus, 2);
  EXPECT_EQ(m.q_mvar, 0.3707);
  EXPECT_EQ(m.q_bus, 3);
}

// The summary line, as the residual's parts and the tolerance make it.
TEST(Derived, ResidualSentence) {
  const std::string bound = "bounds the change of the voltages in the last sweep, not the powers";
  const struct {
    LargestMismatch m;
    std::optional<float> tolerance;
    std::string sentence;
  } cases[] = {
      {{1.6993, 2, 0.3707, 3},
       1e-4f,
       "the answer meets the data's powers to 1.70 MW and 0.37 Mvar (buses 2 and 3); the "
       "tolerance 1e-4 " +
           bound},
      {{0.0014, 4, 0.001, 4},
       std::nullopt,
       "the answer meets the data's powers to 0.0014 MW and 0.0010 Mvar (bus 4); the tolerance " +
           bound},
      {{0.0098, 2, std::nullopt, 0},  // regulated buses alone
       2.5e-3f,
       "the answer meets the data's powers to 0.0098 MW (bus 2); the tolerance 2.5e-3 " + bound},
      {{34.16, 2, 0.0, 2},
       10.0f,
       "the answer meets the data's powers to 34.16 MW and 0.0000 Mvar (bus 2); the tolerance "
       "1e1 " +
           bound},
      {{},
       1e-5f,
       "no bus but the slack bus: the data fix no power for the answer to meet; the tolerance "
       "1e-5 " +
           bound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    EXPECT_EQ(residual_sentence(c.m, c.tolerance), c.sentence);
  }
}

// A hand-edited total: the line losses add up to 2.0173 MW and -4.0660 Mvar.
TEST(Derived, EditedLossesAreReported) {
  const Derived d = derive(three_bus("         Perdidas =     3.01727      -4.06603  (MVA)"));
  ASSERT_EQ(d.disagreements.size(), 1u);
  EXPECT_EQ(d.disagreements[0],
            "the active line losses add up to 2.0173 MW where the report prints a total of "
            "3.01727 MW");
}

// A residual on every bus is one residual per bus, not a sentence each: 30 load buses, each fed
// by a line from bus 1 that brings 10 MW where the bus loads nothing, miss their data by 10 MW.
TEST(Derived, ResidualOnEveryBusIsNoDisagreement) {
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
  EXPECT_TRUE(d.disagreements.empty());
  for (std::size_t bus = 1; bus < d.buses.size(); ++bus) {
    EXPECT_EQ(d.buses[bus].p_mismatch, 10.0);  // 0 - (-10 + 0)
    EXPECT_EQ(d.buses[bus].q_mismatch, 0.0);
  }
  const LargestMismatch m = largest_mismatch(r, d);
  EXPECT_EQ(m.p_mw, 10.0);
  EXPECT_EQ(m.p_bus, 2);  // the first of the equals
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
