#include "import/convert.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "import/case_text.h"
#include "import/data_writer.h"
#include "import/summary.h"

namespace lf::importer {
namespace {

using test::CaseText;

// A conversion's texts are views of the case's text and of what was read of it: both are kept
// for the whole test program.
Conversion convert_text(const CaseText& c, const Options& options = {}) {
  static std::deque<std::string> texts;
  static std::deque<Result<CaseData>> reads;
  const Result<CaseData>& r = reads.emplace_back(read_case(texts.emplace_back(c.text())));
  EXPECT_TRUE(r.ok()) << r.fault().line << ": " << r.fault().text;
  return r.ok() ? convert(r.value(), options) : Conversion{};
}

// A data file's complex value as it is written, "re,im".
std::string pair(std::string_view re, std::string_view im) {
  return std::string(re) + "," + std::string(im);
}

//   (1) slack 1.06 ---- (2) regulated, 40 + j30 generated ---- (3) load 45 + j15
TEST(Convert, WritesTheDataFileOfTheDefaultCase) {
  // The header holds bus count, line count, tolerance, base power and slack bus. A bus row holds
  // generation, load, the voltage as real and imaginary parts, and the type code: 0 slack, 1 load,
  // 2 regulated. The branch's b of 0.06 appears halved, as 0.03.
  const Conversion c = convert_text(CaseText{});
  ASSERT_TRUE(c.refusals.empty());
  EXPECT_EQ(write_data_file(c.network),
            "3 2 1e-06 100 1\n"
            "1 2 (0.02,0.06) (0,0.03)\n"  // ysh = b/2
            "2 3 (0.01,0.04) (0,0.02)\n"
            "(0,0) (0,0) (1.06,0) 0\n"   // type 3 -> slack
            "(40,30) (20,10) (1,0) 2\n"  // type 2 -> regulated
            "(0,0) (45,15) (1,0) 1\n");  // type 1 -> load
  // The slack bus stands here without a case number because both numberings agree; the renumbering
  // test shows the other form.
  EXPECT_EQ(write_summary(c),
            "buses 3, lines 2, slack bus 1\nregulated buses: 2\n"
            "bus map (data-file bus -> case bus): 1->1 2->2 3->3\n"
            "generators' reactive limits are not enforced; finite Qmax or Qmin at mpc.gen rows "
            "1 (bus 1), 2 (bus 2)\n");
}

// Values the mapping leaves alone keep the case's text; values it computes are the shortest
// text that reads back to the same binary64 value.
TEST(Convert, PassesTextThroughAndWritesComputedValuesShortest) {
  CaseText c;
  c.base = "1.0E2";
  // The spellings 2.00e1 and +10 must come out unchanged. The bus has an in-service generator, so
  // its Vm of 0.98 must not appear in the output.
  c.bus[1] = "2 2 2.00e1 +10 0 0 1 0.98 0 230 1 1.1 0.9";
  // A nonzero angle forces both voltage parts to be computed: 1 * cos 60 gives 0.5000000000000001
  // in binary64 and 1 * sin 60 gives 0.8660254037844386. At angle 0, as at bus 2, the magnitude's
  // own text is kept and the imaginary part is 0.
  c.bus[2] = "3 1 45.000 15 0 0 1 1 60 230 1 1.1 0.9";  // 1 at 60 degrees
  c.gen[1] = "2 40 30 300 -300 1.0500 100 1 300 10";    // Vg, not Vm, at a generator bus
  // r and x keep their text, 2e-2 and .06, while b is halved and so rewritten: 0.1 becomes 0.05.
  c.branch[0] = "1 2 2e-2 .06 0.1 250 250 250 1 0 1";   // ratio 1 is no transformer
  Options options;
  options.tol = "1e-05";
  const Conversion conv = convert_text(c, options);
  ASSERT_TRUE(conv.refusals.empty());
  EXPECT_EQ(write_data_file(conv.network),
            "3 2 1e-05 1.0E2 1\n"
            "1 2 (2e-2,.06) (0,0.05)\n"
            "2 3 (0.01,0.04) (0,0.02)\n"
            "(0,0) (0,0) (1.06,0) 0\n"
            "(40,30) (2.00e1,+10) (1.0500,0) 2\n"
            "(0,0) (45.000,15) (0.5000000000000001,0.8660254037844386) 1\n");
}

TEST(Convert, FlatStartIgnoresTheCaseVoltages) {
  CaseText c;
  c.bus[0] = "1 3 0 0 0 0 1 1.02 -3 230 1 1.1 0.9";
  c.bus[2] = "3 1 45 15 0 0 1 0.95 -7 230 1 1.1 0.9";
  c.gen[1] = "2 40 30 300 -300 1.04 100 1 300 10";
  Options options;
  options.flat = true;
  const Conversion conv = convert_text(c, options);
  ASSERT_TRUE(conv.refusals.empty());
  ASSERT_EQ(conv.network.buses.size(), 3u);
  EXPECT_EQ(pair(conv.network.buses[0].vre, conv.network.buses[0].vim), "1.06,0");  // Vg
  EXPECT_EQ(pair(conv.network.buses[1].vre, conv.network.buses[1].vim), "1.04,0");  // Vg
  EXPECT_EQ(pair(conv.network.buses[2].vre, conv.network.buses[2].vim), "1,0");
}

// Data-file numbers follow the order of the bus rows, not the size of the case numbers: 30 becomes
// 1, 10 becomes 2 and 20 becomes 3. Generators and branches have to be matched by case number,
// since their rows stand in another order than the bus rows.
TEST(Convert, RenumbersBusesInRowOrderAndShowsTheMap) {
  CaseText c;
  c.bus = {
      "30 1 45 15 0 0 1 1 0 230 1 1.1 0.9",
      "10 3 0 0 0 0 1 1.06 0 230 1 1.1 0.9",
      "20 2 20 10 0 0 1 1 0 230 1 1.1 0.9",
  };
  c.gen = {"10 0 0 300 -300 1.06 100 1 250 10", "20 40 30 300 -300 1 100 1 300 10"};
  // A branch keeps the direction of its ends after renumbering: 20-30 becomes 3 1, not 1 3.
  c.branch = {"10 20 0.02 0.06 0.06 0 0 0 0 0 1", "20 30 0.01 0.04 0.04 0 0 0 0 0 1"};
  const Conversion conv = convert_text(c);
  ASSERT_TRUE(conv.refusals.empty());
  EXPECT_EQ(write_data_file(conv.network),
            "3 2 1e-06 100 2\n"
            "2 3 (0.02,0.06) (0,0.03)\n"
            "3 1 (0.01,0.04) (0,0.02)\n"
            "(0,0) (45,15) (1,0) 1\n"
            "(0,0) (0,0) (1.06,0) 0\n"
            "(40,30) (20,10) (1,0) 2\n");
  // Two numberings meet in this text. The slack and regulated buses are given by data-file number,
  // with the case number added for the slack bus because it differs, while the generator rows name
  // their buses by case number.
  EXPECT_EQ(write_summary(conv),
            "buses 3, lines 2, slack bus 2 (case bus 10)\n"
            "regulated buses: 3\n"
            "bus map (data-file bus -> case bus): 1->30 2->10 3->20\n"
            "generators' reactive limits are not enforced; finite Qmax or Qmin at mpc.gen rows "
            "1 (bus 10), 2 (bus 20)\n");
}

// Bus 2 has two generators in service, so P is 40.1 + 0.2 and Q is 30 - 5.5 = 24.5. The voltage
// comes from the first of them, 1.02, and the differing 1.03 only causes a note.
TEST(Convert, SumsTheInServiceGeneratorsOfABus) {
  CaseText c;
  c.gen = {
      "1 0 0 300 -300 1.06 100 1 250 10", "2 40.1 30 300 -300 1.02 100 1 300 10",
      "2 0.2 -5.5 300 -300 1.03 100 1 300 10",  // the first generator's Vg holds
      "2 99 99 300 -300 1.02 100 0 300 10",     // out of service: neither summed nor refused
  };
  const Conversion conv = convert_text(c);
  ASSERT_TRUE(conv.refusals.empty());
  const DataBus& b = conv.network.buses[1];
  EXPECT_EQ(b.pg, "40.300000000000004");  // 40.1 + 0.2 in binary64
  EXPECT_EQ(b.qg, "24.5");
  EXPECT_EQ(b.vre, "1.02");
  EXPECT_EQ(conv.notes, (std::vector<std::string>{
                            "skipped mpc.gen row 4 (line 13), generator at bus 2: out of service",
                            "generators' reactive limits are not enforced; finite Qmax or Qmin at "
                            "mpc.gen rows 1 (bus 1), 2 (bus 2), 3 (bus 2)",
                            "summed bus 2 (case bus 2): generation of mpc.gen rows 2, 3",
                            "bus 2 (case bus 2): its generators set different Vg; mpc.gen row 2 "
                            "gives 1.02",
                        }));
}

// The program holds a regulated bus at its voltage whatever Q it takes: the summary names every
// in-service generator with a finite limit (9999, a common "no limit", is finite and named;
// Inf and NaN are none), and each bus keeps the sums for the exporter's check.
TEST(Convert, NamesTheGeneratorsWhoseReactiveLimitsAreNotEnforced) {
  CaseText c;
  // One finite limit is enough to name a generator: row 2 has Qmax 100 but Qmin -Inf. At bus 2 the
  // sums are 100 + 50.5 = 150.5 for Qmax and -Inf + -20 = -Inf for Qmin. The generator at bus 3 is
  // out of service and adds nothing to its bus, not even to the count.
  c.gen = {
      "1 0 0 Inf -Inf 1.06 100 1 250 10", "2 40 30 100 -Inf 1 100 1 300 10",
      "2 0 0 50.5 -20 1 100 1 300 10",
      "3 5 1 10 -10 1 100 0 300 10",  // out of service
  };
  Conversion conv = convert_text(c);
  ASSERT_TRUE(conv.refusals.empty());
  EXPECT_EQ(conv.notes, (std::vector<std::string>{
                            "skipped mpc.gen row 4 (line 13), generator at bus 3: out of service",
                            "generators' reactive limits are not enforced; finite Qmax or Qmin at "
                            "mpc.gen rows 2 (bus 2), 3 (bus 2)",
                            "summed bus 2 (case bus 2): generation of mpc.gen rows 2, 3",
                        }));
  const std::vector<DataBus>& b = conv.network.buses;
  EXPECT_EQ(b[0].generators, 1u);
  EXPECT_EQ(b[0].qmax, std::numeric_limits<double>::infinity());
  EXPECT_EQ(b[0].qmin, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(b[1].generators, 2u);
  EXPECT_EQ(b[1].qmax, 150.5);
  EXPECT_EQ(b[1].qmin, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(b[2].generators, 0u);

  // NaN counts as no limit, so row 2 is named for its finite Qmin of 9999 alone. With a single
  // generator the message says "row", not "rows".
  c.gen = {"1 0 0 Inf -Inf 1.06 100 1 250 10", "2 40 30 NaN 9999 1 100 1 300 10"};
  conv = convert_text(c);
  EXPECT_EQ(conv.notes, (std::vector<std::string>{
                            "generators' reactive limits are not enforced; finite Qmax or Qmin at "
                            "mpc.gen row 2 (bus 2)"}));
  // With no finite limit anywhere, the note is left out altogether.
  c.gen = {"1 0 0 Inf -Inf 1.06 100 1 250 10", "2 40 30 Inf -Inf 1 100 1 300 10"};
  EXPECT_TRUE(convert_text(c).notes.empty());
}

TEST(Convert, SkipsOutOfServiceBranchesUnchecked) {
  CaseText c;
  // Zero impedance, a tap ratio and a phase shift would each be a reason to refuse this row;
  // status 0 has to be looked at before any of them.
  c.branch.push_back("1 3 0 0 0 0 0 0 0.95 30 0");  // would be refused in service
  const Conversion conv = convert_text(c);
  ASSERT_TRUE(conv.refusals.empty());
  EXPECT_EQ(conv.network.lines.size(), 2u);
  EXPECT_EQ(conv.notes, (std::vector<std::string>{
                            "generators' reactive limits are not enforced; finite Qmax or Qmin at "
                            "mpc.gen rows 1 (bus 1), 2 (bus 2)",
                            "skipped mpc.branch row 3 (line 16), branch 1-3: out of service",
                        }));
}

// Two branches between the same buses stay two lines, each with its own impedance; they are
// neither merged nor refused as duplicates.
TEST(Convert, KeepsParallelBranches) {
  CaseText c;
  c.branch.push_back("1 2 0.02 0.06 0.06 0 0 0 0 0 1");
  const Conversion conv = convert_text(c);
  ASSERT_TRUE(conv.refusals.empty());
  ASSERT_EQ(conv.network.lines.size(), 3u);
  EXPECT_EQ(conv.network.lines[2].pl, 1);
  EXPECT_EQ(conv.network.lines[2].ql, 2);
}

// With its only generator out of service, bus 2 has no Vg to be held at. It therefore starts from
// its own Vm of 1, not from the idle generator's 1.02.
TEST(Convert, RegulatedBusWithoutGeneratorBecomesALoadBus) {
  CaseText c;
  c.gen[1] = "2 40 30 300 -300 1.02 100 0 300 10";
  const Conversion conv = convert_text(c);
  ASSERT_TRUE(conv.refusals.empty());
  EXPECT_EQ(conv.network.buses[1].itip, 1);
  EXPECT_EQ(conv.network.buses[1].vre, "1");  // Vm
  // Only the last note is checked, since the skipped generator row and the reactive limits are
  // reported before it.
  EXPECT_EQ(conv.notes.back(),
            "bus 2 (case bus 2): type 2 without an in-service generator, written as a load bus");
}

// One row of the refusal table: a name for the failure trace, an edit applied to a fresh default
// case, and the refusals expected from it.
struct Refused {
  const char* name;
  std::function<void(CaseText&)> edit;
  // The complete list in order, so an extra refusal fails the case just as a missing one does.
  std::vector<std::string> refusals;
};

// A bus with load 1 + j1, no shunt and voltage 1 at angle 0, so that its number and type are the
// only possible reasons to refuse it.
std::string bus_row(int number, int type) {
  return std::to_string(number) + " " + std::to_string(type) + " 1 1 0 0 1 1 0 230 1 1.1 0.9";
}

TEST(Convert, RefusesWhatTheModelCannotExpressRowByRow) {
  const std::vector<Refused> cases = {
      {"16 buses",
       [](CaseText& c) {
         for (int b = 4; b <= 16; ++b) {
           c.bus.push_back(bus_row(b, 1));
           c.branch.push_back("3 " + std::to_string(b) + " 0.01 0.04 0 0 0 0 0 0 1");
         }
       },
       {"the case has 16 buses; the program holds at most 15"}},
      {"capacity first, then the rows",
       [](CaseText& c) {
         c.bus[1] = "2 2 20 10 0 5 1 1 0 230 1 1.1 0.9";
         for (int b = 4; b <= 17; ++b) {
           c.bus.push_back(bus_row(b, 1));
           c.branch.push_back("3 " + std::to_string(b) + " 0.01 0.04 0 0 0 0 0 0 1");
         }
       },
       {"the case has 17 buses; the program holds at most 15",
        "mpc.bus row 2 (line 6): bus 2 has a shunt (Gs 0, Bs 5); the program has no bus "
        "shunts"}},
      {"in-service DC line",
       [](CaseText& c) {
         c.extra =
             "mpc.dcline = [\n 1 3 0 10 8.9 0 0 1.01 1 1 100 -10 10 -10 10 0 0\n"
             " 2 3 1 10 8.9 0 0 1.01 1 1 100 -10 10 -10 10 0 0\n];\n";
       },
       {"mpc.dcline row 2 (line 19): an in-service DC line from bus 2 to bus 3; the program has "
        "no DC lines"}},
      {"16 in-service branches",
       [](CaseText& c) {
         c.branch.push_back("1 3 0.01 0.04 0 0 0 0 0 0 0");  // out of service: not counted
         for (int k = 3; k <= 16; ++k)
           c.branch.push_back("1 3 0.01 0.04 0 0 0 0 0 0 1");
       },
       {"the case has 16 in-service branches; the program holds at most 15"}},
      {"no reference bus",
       [](CaseText& c) { c.bus[0] = bus_row(1, 2); },
       {"mpc.bus (line 4): no reference bus (type 3)"}},
      {"two reference buses",
       [](CaseText& c) { c.bus[2] = bus_row(3, 3); },
       {"mpc.bus row 3 (line 7): a second reference bus (type 3); the first is mpc.bus row 1 "
        "(line 5)"}},
      {"isolated bus",
       [](CaseText& c) { c.bus.push_back(bus_row(4, 4)); },
       {"mpc.bus row 4 (line 8): bus 4 is isolated (type 4)"}},
      {"unknown bus type",
       [](CaseText& c) { c.bus[2] = bus_row(3, 5); },
       {"mpc.bus row 3 (line 7): bus type 5 is not 1, 2, 3 or 4"}},
      {"island",
       [](CaseText& c) {
         c.bus.push_back(bus_row(4, 1));
         c.bus.push_back(bus_row(5, 1));
         c.branch.push_back("4 5 0.01 0.04 0 0 0 0 0 0 1");
       },
       {"mpc.bus row 4 (line 8): bus 4 is not connected to the reference bus",
        "mpc.bus row 5 (line 9): bus 5 is not connected to the reference bus"}},
      {"cut off by an out-of-service branch",
       [](CaseText& c) { c.branch[1] = "2 3 0.01 0.04 0.04 0 0 0 0 0 0"; },
       {"mpc.bus row 3 (line 7): bus 3 is not connected to the reference bus"}},
      {"tap ratio",
       [](CaseText& c) { c.branch[1] = "2 3 0.01 0.04 0 0 0 0 0.978 0 1"; },
       {"mpc.branch row 2 (line 15), branch 2-3: tap ratio 0.978; the program has no "
        "off-nominal transformers"}},
      {"phase shift",
       [](CaseText& c) { c.branch[1] = "2 3 0.01 0.04 0 0 0 0 0 -3.5 1"; },
       {"mpc.branch row 2 (line 15), branch 2-3: phase shift -3.5; the program has no phase "
        "shifters"}},
      {"bus shunt",
       [](CaseText& c) {
         c.bus[2] = "3 1 45 15 0 19 1 1 0 230 1 1.1 0.9";
         c.bus[1] = "2 2 20 10 0.5 0 1 1 0 230 1 1.1 0.9";
       },
       {"mpc.bus row 2 (line 6): bus 2 has a shunt (Gs 0.5, Bs 0); the program has no bus "
        "shunts",
        "mpc.bus row 3 (line 7): bus 3 has a shunt (Gs 0, Bs 19); the program has no bus "
        "shunts"}},
      {"zero impedance",
       [](CaseText& c) { c.branch[0] = "1 2 0 0.0 0.06 0 0 0 0 0 1"; },
       {"mpc.branch row 1 (line 14), branch 1-2: r = x = 0; the program needs a nonzero "
        "series impedance"}},
      {"impedance below single precision",
       [](CaseText& c) { c.branch[0] = "1 2 1e-50 0 0.06 0 0 0 0 0 1"; },
       {"mpc.branch row 1 (line 14), branch 1-2: r = x = 0; the program needs a nonzero "
        "series impedance"}},
      {"zero initial voltage",
       [](CaseText& c) { c.bus[2] = "3 1 45 15 0 0 1 0 0 230 1 1.1 0.9"; },
       {"mpc.bus row 3 (line 7): bus 3 starts at voltage magnitude 0; the program needs a "
        "nonzero initial voltage"}},
      {"zero Vg, below single precision",
       [](CaseText& c) { c.gen[1] = "2 40 30 300 -300 1e-50 100 1 300 10"; },
       {"mpc.bus row 2 (line 6): bus 2 starts at voltage magnitude 1e-50; the program needs a "
        "nonzero initial voltage"}},
      {"generator on a missing bus",
       [](CaseText& c) { c.gen.push_back("7 10 0 300 -300 1 100 1 300 10"); },
       {"mpc.gen row 3 (line 12): generator at bus 7, which mpc.bus does not hold"}},
      {"branch to a missing bus",
       [](CaseText& c) { c.branch[1] = "2 9 0.01 0.04 0 0 0 0 0 0 1"; },
       {"mpc.branch row 2 (line 15), branch 2-9: an end bus that mpc.bus does not hold",
        "mpc.bus row 3 (line 7): bus 3 is not connected to the reference bus"}},
      {"self loop",
       [](CaseText& c) { c.branch.push_back("3 3 0.01 0.04 0 0 0 0 0 0 1"); },
       {"mpc.branch row 3 (line 16), branch 3-3: both ends at the same bus"}},
      {"duplicate bus number",
       [](CaseText& c) { c.bus[2] = bus_row(2, 1); },
       {"mpc.bus row 3 (line 7): bus number 2 is already used by mpc.bus row 2 (line 6)",
        "mpc.branch row 2 (line 15), branch 2-3: an end bus that mpc.bus does not hold"}},
      {"fractional bus number",
       [](CaseText& c) { c.bus[2] = "3.5 1 1 1 0 0 1 1 0 230 1 1.1 0.9"; },
       {"mpc.bus row 3 (line 7): bus number 3.5 is not a positive whole number",
        "mpc.branch row 2 (line 15), branch 2-3: an end bus that mpc.bus does not hold"}},
      // Every whole number a double holds exactly is a bus number; past 2^53 the bound is named.
      {"largest bus number",
       [](CaseText& c) { c.bus[2] = "9007199254740992 1 1 1 0 0 1 1 0 230 1 1.1 0.9"; },
       {"mpc.branch row 2 (line 15), branch 2-3: an end bus that mpc.bus does not hold",
        "mpc.bus row 3 (line 7): bus 9007199254740992 is not connected to the reference bus"}},
      {"bus number past 2^53",
       [](CaseText& c) { c.bus[2] = "1e300 1 1 1 0 0 1 1 0 230 1 1.1 0.9"; },
       {"mpc.bus row 3 (line 7): bus number 1e300 is beyond 9007199254740992 (2^53), the largest "
        "the importer reads",
        "mpc.branch row 2 (line 15), branch 2-3: an end bus that mpc.bus does not hold"}},
      {"zero base",
       [](CaseText& c) { c.base = "0"; },
       {"mpc.baseMVA (line 3): the base power 0 is not a positive number within single precision"}},
      {"infinite load",
       [](CaseText& c) { c.bus[2] = "3 1 Inf 15 0 0 1 1 0 230 1 1.1 0.9"; },
       {"mpc.bus row 3 (line 7): Pd, Qd, Vm and Va must be finite numbers within single "
        "precision"}},
      {"beyond single precision",
       [](CaseText& c) { c.branch[1] = "2 3 0.01 4e38 0.04 250 250 250 0 0 1"; },
       {"mpc.branch row 2 (line 15), branch 2-3: r, x and b must be finite numbers within single "
        "precision"}},
      {"base power below single precision",
       [](CaseText& c) { c.base = "1e-50"; },
       {"mpc.baseMVA (line 3): the base power 1e-50 is not a positive number within single "
        "precision"}},
      {"base power beyond single precision",
       [](CaseText& c) { c.base = "1e39"; },
       {"mpc.baseMVA (line 3): the base power 1e39 is not a positive number within single "
        "precision"}},
      {"NaN in a generator",
       [](CaseText& c) { c.gen[1] = "2 NaN 30 300 -300 1 100 1 300 10"; },
       {"mpc.gen row 2 (line 11): Pg, Qg and Vg must be finite numbers within single precision"}},
      {"summed beyond single precision",
       [](CaseText& c) {
         c.gen.push_back("2 3e38 0 300 -300 1 100 1 300 10");
         c.gen.push_back("2 3e38 0 300 -300 1 100 1 300 10");
       },
       {"mpc.bus row 2 (line 6): the generation summed from mpc.gen rows 2, 3, 4 is beyond "
        "single precision"}},
      {"no branch in service between two buses",
       [](CaseText& c) {
         c.bus.resize(2);
         c.branch = {"1 2 0.01 0.04 0 0 0 0 0 0 0"};
       },
       {"mpc.bus row 2 (line 6): bus 2 is not connected to the reference bus"}},
      {"three-phase elements, an empty field dropped",
       [](CaseText& c) {
         c.extra =
             "mpc.bus3p = [1 3 1 1 1 1 0 -120 120];\n"
             "mpc.line3p = [];\n"
             "mpc.load3p = [\n 1 2 1 1 1 1 1 1 0.9 0.9 0.9\n 2 3 1 1 1 1 1 1 0.9 0.9 0.9\n];\n";
       },
       {"mpc.bus3p (line 17): 1 three-phase bus; the program has no three-phase elements",
        "mpc.load3p (line 19): 2 three-phase loads; the program has no three-phase elements"}},
      // A fact about rows past the first 1024 would be a guess: the reference bus at row 1050,
      // the branch to bus 3 at row 1101, are not looked for.
      {"reference bus in a row not kept",
       [](CaseText& c) {
         c.bus[0] = bus_row(1, 1);
         for (int b = 4; b <= 1100; ++b)
           c.bus.push_back(bus_row(b, b == 1050 ? 3 : 1));
       },
       {"the case has 1100 buses; the program holds at most 15 (rows of a matrix after its "
        "first 1024 are not checked)"}},
      {"path in a row not kept",
       [](CaseText& c) {
         c.branch = std::vector<std::string>(1100, "1 2 0.02 0.06 0.06 0 0 0 0 0 1");
         c.branch.push_back("2 3 0.01 0.04 0.04 0 0 0 0 0 1");
       },
       {"the case has 1101 branches; the program holds at most 15 (rows of a matrix after its "
        "first 1024 are not checked)"}},
  };
  for (const Refused& r : cases) {
    SCOPED_TRACE(r.name);
    CaseText c;
    r.edit(c);
    const Conversion conv = convert_text(c);
    EXPECT_EQ(conv.refusals, r.refusals);
  }
}

// The summary says what the case held besides the network it became: statements evaluated,
// fields dropped, a generator where the program will not hold its voltage, a line too short
// for single precision.
TEST(Convert, NotesWhatWasEvaluatedDroppedAndReinterpreted) {
  CaseText c;
  c.bus[2] = "3 1 45 15 0 0 1 1 0 230 1 1.1 0.9";
  c.gen.push_back("3 5 1 300 -300 1 100 1 300 10");
  c.branch[1] = "2 3 1e-7 4e-7 0 0 0 0 0 0 1";
  c.extra =
      "[PQ, PV, REF, NONE, BUS_I, BUS_TYPE, PD, QD] = idx_bus;\n"
      "mpc.bus(:, [PD QD]) = mpc.bus(:, [PD QD]) / 1;\n"
      "mpc.bus(:, QD) = mpc.bus(:, PD) * 0.5;\n"
      "mpc.gencost = [2 0 0 3 0.11 5 150];\n"
      "mpc.bus_name = {'a'; 'b'; 'c'}';\n"
      "mpc.something = 3;\n"
      "mpc.dcline = [1 3 0 10 8.9 0 0 1.01 1 1 100 -10 10 -10 10 0 0];\n";
  const Conversion conv = convert_text(c);
  ASSERT_TRUE(conv.refusals.empty()) << conv.refusals.front();
  EXPECT_EQ(write_summary(conv),
            "buses 3, lines 2, slack bus 1\n"
            "regulated buses: 2\n"
            "bus map (data-file bus -> case bus): 1->1 2->2 3->3\n"
            "evaluated 3 statements: Pd, Qd divided by 1; Qd computed from Pd\n"
            "dropped, holding no element of the network: mpc.gencost, mpc.bus_name\n"
            "dropped, unknown to the importer: mpc.something\n"
            "generators' reactive limits are not enforced; finite Qmax or Qmin at mpc.gen rows "
            "1 (bus 1), 2 (bus 2), 3 (bus 3)\n"
            "mpc.branch row 2 (line 16), branch 2-3: series impedance |z| = 4.12e-07 pu, below the "
            "1e-06 pu that single precision resolves; its flows will be inaccurate\n"
            "skipped mpc.dcline row 1 (line 24), DC line from bus 1 to bus 3: out of service\n"
            "bus 3 (case bus 3): load bus (type 1) with the generation of mpc.gen row 3; its "
            "voltage is not held at Vg\n");
  // The load bus gets the generator's power (5, 1) and Qd = 45 * 0.5.
  const DataBus& load = conv.network.buses.at(2);
  EXPECT_EQ(pair(load.pg, load.qg) + " " + pair(load.pd, load.qd), "5,1 45,22.5");
  EXPECT_EQ(load.itip, 1);
}

// Each list of the summary names twenty items, then counts the rest: a case of a million
// fields or column updates gives a line, not megabytes. A field named again is not counted again.
TEST(Convert, ListsTwentyItemsOfEachListThenCountsTheRest) {
  CaseText c;
  for (int k = 1; k <= 23; ++k) {
    // Each unknown field is assigned twice, once through .sub. Counting assignments would give 46
    // and a remainder of 26; counting names gives 23 and a remainder of 3.
    c.extra += "mpc.f" + std::to_string(k) + " = 1; mpc.f" + std::to_string(k) + ".sub = 2;\n";
    // The factors multiply up to 23!, about 2.6e22, which takes the load of 45 to about 1.2e24.
    // That is still within single precision, so the case is not refused.
    c.extra += "mpc.bus(:, 3) = mpc.bus(:, 3) * " + std::to_string(k) + ";\n";
  }
  for (const char* element_free : {"gencost", "areas", "gencost"})
    c.extra += std::string("mpc.") + element_free + " = [1 2];\n";
  const Conversion conv = convert_text(c);
  ASSERT_TRUE(conv.refusals.empty()) << conv.refusals.front();
  std::string listed, updates;
  for (int k = 1; k <= 20; ++k) {
    listed += (k == 1 ? " " : ", ") + std::string("mpc.f") + std::to_string(k);
    updates += (k == 1 ? ": " : "; ") + std::string("Pd multiplied by ") + std::to_string(k);
  }
  const std::string summary = write_summary(conv);
  // The line breaks on both sides tie the match to a whole summary line, so nothing may stand
  // before or after the list. This list ends in "; and 3 more column updates", the field list
  // below in " and 3 more".
  EXPECT_NE(summary.find("\nevaluated 23 statements" + updates + "; and 3 more column updates\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("\ndropped, unknown to the importer:" + listed + " and 3 more\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("\ndropped, holding no element of the network: mpc.gencost, mpc.areas\n"),
            std::string::npos)
      << summary;
}

// Notes of rows, and the rows a note names, stop at twenty too.
TEST(Convert, NotesOfRowsStopAtTwentyThenCount) {
  CaseText skipped;  // 30 branches out of service, rows 3 to 32
  for (int k = 0; k < 30; ++k)
    skipped.branch.push_back("1 3 0.01 0.04 0.04 250 250 250 0 0 0");
  const Conversion s = convert_text(skipped);
  ASSERT_TRUE(s.refusals.empty()) << s.refusals.front();
  // The reactive-limit line bounds its own list and is no row note.
  ASSERT_EQ(s.notes.size(), 22u);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(s.notes[0].rfind("generators' reactive limits are not enforced", 0), 0u);
  EXPECT_EQ(s.notes[20], "skipped mpc.branch row 22 (line 35), branch 1-3: out of service");
  EXPECT_EQ(s.notes[21], "and 10 more rows skipped, summed or reinterpreted");

  CaseText summed;  // 25 generators at bus 2, rows 2 to 26
  // These 24 generators join the default one at bus 2, which makes 25 summed rows: 2 to 21 are
  // listed and 5 are counted. All have Vg 1, so no note about differing voltages arises.
  for (int k = 0; k < 24; ++k)
    summed.gen.push_back("2 1 1 300 -300 1 100 1 300 10");
  const Conversion g = convert_text(summed);
  ASSERT_TRUE(g.refusals.empty()) << g.refusals.front();
  std::string rows;
  for (int k = 2; k <= 21; ++k)
    rows += (k == 2 ? "" : ", ") + std::to_string(k);
  EXPECT_NE(write_summary(g).find("generation of mpc.gen rows " + rows + " and 5 more\n"),
            std::string::npos)
      << write_summary(g);
  // This list also takes in row 1 at bus 1, so it has 26 entries: rows 1 to 20 are named and 6 are
  // counted.
  std::string limited;
  for (int k = 1; k <= 20; ++k)
    limited += (k == 1 ? "" : ", ") + std::to_string(k) + (k == 1 ? " (bus 1)" : " (bus 2)");
  EXPECT_NE(
      write_summary(g).find("finite Qmax or Qmin at mpc.gen rows " + limited + " and 6 more\n"),
      std::string::npos)
      << write_summary(g);
}

TEST(RefusalLines, ListTheCapacityAndTwentyMoreThenCountTheRestByKind) {
  Conversion conv;
  // refusals and refusal_kinds run in parallel, one kind for each text at the same index; adding
  // through one helper keeps them in step.
  auto add = [&conv](const std::string& kind, const std::string& text) {
    conv.refusal_kinds.push_back(kind);
    conv.refusals.push_back(text);
  };
  for (int k = 1; k <= 25; ++k)
    add(k % 2 ? "bus shunt" : "not connected", "row " + std::to_string(k));
  std::vector<std::string> lines = refusal_lines(conv);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[19], "row 20");
  // Rows 21 to 25 are left over: 21, 23 and 25 are odd and so bus shunts, 22 and 24 are not
  // connected.
  EXPECT_EQ(lines[20], "and 5 more: 3 bus shunt, 2 not connected");

  // A capacity refusal at the front does not use up one of the twenty places: the list grows to 22
  // lines and the closing count stays the same. Both vectors get the new entry, so the kinds still
  // match their texts.
  conv.refusals.insert(conv.refusals.begin(), "the case has 1300000 buses");
  conv.refusal_kinds.insert(conv.refusal_kinds.begin(), "capacity");
  lines = refusal_lines(conv);
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "the case has 1300000 buses");
  EXPECT_EQ(lines[20], "row 20");
  EXPECT_EQ(lines[21], "and 5 more: 3 bus shunt, 2 not connected");

  // Capacity and twenty rows are exactly what may be listed, so the refusals come back unchanged,
  // with no closing count.
  conv.refusals.resize(21);
  conv.refusal_kinds.resize(21);
  EXPECT_EQ(refusal_lines(conv), conv.refusals);
}

TEST(ShortestText, ReadsBackToTheSameBinary64) {
  EXPECT_EQ(shortest_text(0.06 / 2), "0.03");
  EXPECT_EQ(shortest_text(1e-6), "1e-06");
  EXPECT_EQ(shortest_text(100), "100");
  // The sum is not the binary64 value nearest to 0.3, so the short text "0.3" would read back as
  // another number and all 17 digits are needed.
  EXPECT_EQ(shortest_text(0.1 + 0.2), "0.30000000000000004");
  // Negative zero is written without its sign; the text reads back to a value that compares equal
  // to it.
  EXPECT_EQ(shortest_text(-0.0), "0");
}

}  // namespace
}  // namespace lf::importer
