// The report reader on the golden runs' reports: every table read back, the matrix across its
// wrap-around, both line ends, and every way a text can fail to be a whole report.

#include "export/report_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "e2e/run_program.h"
#include "export/export_program.h"
#include "support/text.h"

namespace lf::exporter::test {
namespace {

using e2e::read_file;

std::string golden(const char* name) {
  return read_file(e2e::kCasesDir / name / "expected.res");
}

// The first `count` lines of a CR LF text, each with its line end.
std::string first_lines(const std::string& text, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i)
    at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

std::string without_cr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Replaces the `width` columns from `column` (1-based) of line `line` (1-based).
std::string edit(std::string text, int line, int column, const std::string& with) {
  std::size_t at = 0;
  for (int i = 1; i < line; ++i)
    at = text.find('\n', at) + 1;
  text.replace(at + static_cast<std::size_t>(column - 1), with.size(), with);
  return text;
}

// Every value below read off tests/cases/three-bus/expected.res by eye.
TEST(ReportReader, ThreeBusReportReadWhole) {
  const ReportRead read = read_report(golden("three-bus"));
  ASSERT_TRUE(read.report) << read.refusal.line << ": " << read.refusal.text;
  EXPECT_TRUE(read.notes.empty());
  const Report& r = *read.report;
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1].from, 2);
  EXPECT_EQ(r.lines[1].to, 3);
  EXPECT_EQ(r.lines[1].r, 0.01);
  EXPECT_EQ(r.lines[1].x, 0.04);
  EXPECT_EQ(r.lines[1].g, 0.0);
  EXPECT_EQ(r.lines[1].b, 0.02);
  ASSERT_EQ(r.buses.size(), 3u);
  EXPECT_EQ(r.buses[1].pg, 40.0);
  EXPECT_EQ(r.buses[1].qg, 30.0);
  EXPECT_EQ(r.buses[1].pd, 20.0);
  EXPECT_EQ(r.buses[1].qd, 10.0);
  EXPECT_EQ(r.buses[0].v_re, 1.06);
  EXPECT_EQ(r.buses[1].type, 2);
  EXPECT_EQ(r.buses[2].type, 1);
  ASSERT_EQ(r.matrix.g.size(), 9u);
  EXPECT_EQ(r.matrix.g[1 * 3 + 1], 10.8824);
  EXPECT_EQ(r.matrix.b[2 * 3 + 2], -23.5094);
  EXPECT_EQ(r.matrix.b[0 * 3 + 1], 15.0);
  EXPECT_EQ(r.sweeps, 12);
  ASSERT_EQ(r.voltages.size(), 3u);
  EXPECT_EQ(r.voltages[2].vm, 0.99003);
  EXPECT_EQ(r.voltages[2].va, -0.777);
  ASSERT_EQ(r.flows.size(), 2u);
  EXPECT_EQ(r.flows[1].p_from, 43.9244);
  EXPECT_EQ(r.flows[1].q_from, 12.2635);
  EXPECT_EQ(r.flows[1].p_to, -43.7111);
  EXPECT_EQ(r.flows[1].q_to, -15.3707);
  EXPECT_EQ(r.loss_p, 2.01727);
  EXPECT_EQ(r.loss_q, -4.06603);
}

// A console copy saved with LF line ends, without its last line end, or by an editor that puts
// a byte-order mark first, reads the same.
TEST(ReportReader, LineEndsDoNotMatter) {
  const std::string crlf = golden("three-bus");
  const ReportRead a = read_report(crlf);
  for (const std::string& text :
       {without_cr(crlf), crlf.substr(0, crlf.size() - 2), "\xEF\xBB\xBF" + crlf}) {
    const ReportRead b = read_report(text);
    ASSERT_TRUE(b.report) << b.refusal.text;
    EXPECT_EQ(b.report->flows.back().q_to, a.report->flows.back().q_to);
    EXPECT_EQ(b.report->loss_q, a.report->loss_q);
  }
}

// Fifteen buses: each matrix row takes two lines a part, the second without the leading blank.
// Values read off tests/cases/feeder15/expected.res by eye: row 3 reaches bus 9 on its
// continuation line, row 9 has its diagonal there.
TEST(ReportReader, MatrixRowsWrapBeyondEightBuses) {
  const ReportRead read = read_report(read_file(e2e::kCasesDir / "feeder15" / "expected.res"));
  ASSERT_TRUE(read.report) << read.refusal.line << ": " << read.refusal.text;
  const Report& r = *read.report;
  ASSERT_EQ(r.buses.size(), 15u);
  const auto at = [](int i, int j) { return static_cast<std::size_t>((i - 1) * 15 + (j - 1)); };
  EXPECT_EQ(r.matrix.g[at(1, 1)], 10.0);
  EXPECT_EQ(r.matrix.b[at(1, 2)], 30.0);
  EXPECT_EQ(r.matrix.g[at(3, 9)], -6.6667);
  EXPECT_EQ(r.matrix.b[at(3, 9)], 13.3333);
  EXPECT_EQ(r.matrix.g[at(9, 9)], 13.3333);
  EXPECT_EQ(r.matrix.b[at(9, 9)], -26.6647);
  EXPECT_EQ(r.matrix.b[at(15, 15)], -9.999);
  EXPECT_EQ(r.sweeps, 434);
  EXPECT_EQ(r.voltages[14].vm, 0.9283);
  EXPECT_EQ(r.flows[10].p_from, -2.9863);
  EXPECT_EQ(r.loss_q, 4.64738);
}

// A field too wide for its format is a missing value with a note, never a number; a sweep
// count above 9999 is one too.
TEST(ReportReader, AsterisksAreMissingValues) {
  std::string text = edit(golden("three-bus"), 40, 10, std::string(10, '*'));  // |V| of bus 2
  text = edit(text, 46, 18, std::string(10, '*'));                             // Q of line 1
  text = edit(text, 36, 38, "****");                                           // k
  const ReportRead read = read_report(text);
  ASSERT_TRUE(read.report) << read.refusal.text;
  EXPECT_FALSE(read.report->voltages[1].vm);
  EXPECT_EQ(read.report->voltages[1].va, 0.158);
  EXPECT_FALSE(read.report->flows[0].q_from);
  EXPECT_EQ(read.report->flows[0].p_from, 27.4277);
  EXPECT_FALSE(read.report->sweeps);
  ASSERT_EQ(read.notes.size(), 3u);
  EXPECT_EQ(read.notes[0].line, 36);
  EXPECT_EQ(read.notes[0].text,
            "the sweep count is printed as asterisks (too wide for its field): it is left missing");
  EXPECT_EQ(read.notes[1].line, 40);
  EXPECT_EQ(read.notes[2].text,
            "line 1's reactive power in at its first end is printed as asterisks (too wide for "
            "its field): it is left missing");
}

// A report of asterisks everywhere gives a few notes and a count, not a note a field: the whole
// matrix (18 fields) and every voltage (6) of the three-bus report.
TEST(ReportReader, NotesAreBounded) {
  std::string text = golden("three-bus");
  for (const int line : {26, 27, 29, 30, 32, 33}) {
    for (const int column : {2, 12, 22})
      text = edit(text, line, column, std::string(9, '*'));
  }
  for (const int line : {39, 40, 41})
    text = edit(edit(text, line, 10, std::string(10, '*')), line, 22, std::string(8, '*'));
  const ReportRead read = read_report(text);
  ASSERT_TRUE(read.report) << read.refusal.text;
  EXPECT_FALSE(read.report->matrix.b[8]);
  EXPECT_FALSE(read.report->voltages[2].va);
  EXPECT_EQ(read.notes.size(), kMaxNotes);
  EXPECT_EQ(read.more_notes, static_cast<int>(24 - kMaxNotes));
  EXPECT_EQ(read.notes.back().line, 39);
}

// The special values keep what the report prints.
TEST(ReportReader, NotANumberAndInfinityAreRead) {
  const std::string text = edit(golden("three-bus"), 46, 8, "       NaN");
  const ReportRead read = read_report(edit(text, 46, 47, " -Infinity"));
  ASSERT_TRUE(read.report) << read.refusal.text;
  EXPECT_TRUE(std::isnan(*read.report->flows[0].p_from));
  EXPECT_EQ(*read.report->flows[0].q_to, -INFINITY);
}

struct Refusal {
  const char* name;
  std::string text;
  int line;
  std::string reason;
};

// Three-bus report: the banner is lines 1-9, the line table 10-14, the bus table 15-22, the
// matrix 23-34, the voltages 35-41, the flows 42-47, the losses 48-50.
TEST(ReportReader, IncompleteAndForeignReportsAreRefused) {
  const std::string whole = golden("three-bus");
  const std::string console =
      read_file(e2e::kCasesDir / "no-convergence" / "expected.stderr") + golden("no-convergence");
  const std::string not_started =
      golden("negative-tolerance") +
      read_file(e2e::kCasesDir / "negative-tolerance" / "expected.stderr");
  const Refusal cases[] = {
      {"empty", "", 1, "not a report of loadflow: the file is empty"},
      {"another program's text", read_file(e2e::kCasesDir / "README.md"), 1,
       "not a report of loadflow: it does not open with the program's banner"},
      {"a data file", read_file(e2e::kExampleData), 1,
       "not a report of loadflow: it does not open with the program's banner"},
      {"banner cut", first_lines(whole, 5), 5, "the report is cut short inside the banner"},
      {"banner cut inside a line",
       first_lines(whole, 3) + whole.substr(first_lines(whole, 3).size(), 20), 4,
       "the report is cut short inside the banner: its last line has no line end"},
      {"banner cut in the blanks of a line", first_lines(whole, 1) + "    ", 2,
       "the report is cut short inside the banner: its last line has no line end"},
      {"pause dialogue only", lf::test::kPausePrompt + "no\n", 1,
       "not a report of loadflow: the file holds only the run's pause dialogue: the run wrote no "
       "report into it"},
      {"pause dialogue and a message",
       lf::test::kPausePrompt + "go\nRESUMED\nloadflow: the iteration ended\n", 1,
       "not a report of loadflow: the file holds only the run's pause dialogue and its message "
       "'loadflow: the iteration ended': the run wrote no report into it"},
      {"a long message of the run, cut",
       first_lines(whole, 9) + "loadflow: " + std::string(200, 'x') + "\r\n", 9,
       "the report ends after the banner: the run failed reading the data file (its header or "
       "line records) (loadflow: " +
           std::string(70, 'x') + "...)"},
      {"failed at the line records", golden("reader-bad-value-in-a-line-record"), 9,
       "the report ends after the banner: the run failed reading the data file (its header or "
       "line records)"},
      {"failed at the bus records", golden("reader-end-inside-a-bus-record"), 14,
       "the report ends at the line table: the run failed reading the data file's bus records"},
      {"stopped at the first pause", golden("refuse-at-first-pause"), 22,
       "the report ends at the data echo: the run stopped at the first pause"},
      {"stopped at the second pause", first_lines(whole, 34), 34,
       "the report ends at the admittance matrix: the run stopped at the second pause, or did "
       "not converge (the report has no voltages)"},
      // A console copy (loadflow > run.txt 2>&1) of the run answered "go", then "x".
      {"stopped at the second pause, console with its dialogue",
       lf::test::kPausePrompt + "RESUMED\n" + lf::test::kPausePrompt + first_lines(whole, 34), 39,
       "the report ends at the admittance matrix: the run stopped at the second pause"},
      {"did not converge", golden("no-convergence"), 29,
       "the report ends at the admittance matrix: the run stopped at the second pause, or did "
       "not converge (the report has no voltages)"},
      {"did not converge, console with its messages", console, 36,
       "the run did not converge: the report has no voltages"},
      {"not started, console with its messages", not_started, 29,
       "the run's iteration was not started: the report has no voltages"},
      {"stopped at the third pause", first_lines(whole, 41), 41,
       "the report ends at the voltages: the run stopped at the third pause"},
      {"cut in the matrix", first_lines(whole, 30), 30,
       "the report is cut short inside the admittance matrix"},
      {"cut in the flows", first_lines(whole, 46), 46,
       "the report is cut short inside the line flows"},
      {"cut inside a line", first_lines(whole, 46).substr(0, first_lines(whole, 46).size() - 20),
       46, "the report is cut short inside the line flows: its last line has no line end"},
      {"cut before the losses", first_lines(whole, 49), 49,
       "the report is cut short inside the losses"},
      {"an edited flow row", edit(whole, 47, 3, "3"), 47,
       "the flow row of line 2 does not name the ends 2 and 3 that the line table gives it"},
      {"a bus missing from its table", edit(whole, 21, 6, "4"), 21,
       "the bus table lists bus 4 where bus 2 is due"},
      {"a bus table without a bus",
       first_lines(whole, 19) + whole.substr(first_lines(whole, 22).size()), 20,
       "the bus table lists no bus"},
      {"a field of another width", edit(whole, 40, 10, " 1.000000 "), 40,
       "this is not a row of the voltage report of a loadflow report"},
      {"a negative sweep count", edit(whole, 36, 38, " -12"), 36,
       "this is not the voltage report of a loadflow report"},
      {"text after the losses", whole + "more\r\n", 51, "text after the end of the report"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportRead read = read_report(c.text);
    EXPECT_FALSE(read.report);
    EXPECT_EQ(read.refusal.line, c.line);
    EXPECT_EQ(read.refusal.text, c.reason);
  }
}

}  // namespace
}  // namespace lf::exporter::test
