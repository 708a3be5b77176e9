// loadflow-export end to end: the golden runs' reports exported in every format and compared
// with files checked by hand, the JSON and CSV read back as a script would, the command line
// and its exit statuses, -o, and --case with a renumbered case and with cases that do not match.
//
// The expected files in tests/export/expected/ were checked against the reports by hand, among
// them: three-bus bus 2 generation 38.3007 MW = -25.6237 + 43.9244 + 20 and -72.1882 Mvar =
// -94.4517 + 12.2635 + 10; its line 2 loss 0.2133 MW = 43.9244 - 43.7111 and -3.1072 Mvar =
// 12.2635 - 15.3707; gauss-two-bus-regulated bus 2 generation 30.0098 MW = -19.9902 + 50 and
// 27.0378 Mvar = 7.0378 + 20; no-sweep-tol-ten bus 2 generation 34.1600 MW = -15.8400 + 50 (no
// sweep: flows of the initial voltages); gauss-two-bus-load line loss 1.6442 MW = 51.6404 -
// 49.9962 against the printed 1.64414; double-circuit bus 2 generation 40.0996 MW = -12.6977 +
// 45.4950 - 12.6977 + 20 (both circuits to bus 1, the second entered at bus 2) and -175.4555
// Mvar = -98.6633 + 11.8711 - 98.6633 + 10, bus 1 29.1204 MW = 2 x 14.5602, line 3 loss 1.8625
// MW = -12.6977 + 14.5602, losses 2 x 1.8625 + 0.2262 = 3.9512 MW against the printed 3.95130;
// one-bus: no line, a header alone, every sum zero; every |V|, angle and flow as the report
// prints it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "export/export_program.h"

namespace lf::exporter::test {
namespace {

using e2e::Outcome;
using e2e::read_file;
using e2e::ScratchDir;
using e2e::write_file;
using nlohmann::json;

const std::string kUsage =
    "usage: loadflow-export [REPORT] [--case CASE.m] [--reference] [--data FILE] "
    "--format json|buses.csv|lines.csv|svg|dot [--diagram FILE.svg] [-o FILE]\n";

// The residual's line of the five-bus report, without its tolerance (no data file is read).
const std::string kFiveBusResidual =
    "loadflow-export: dbarnode.res: the answer meets the data's powers to 0.0014 MW and 0.0010 "
    "Mvar (bus 4); the tolerance bounds the change of the voltages in the last sweep, not the "
    "powers\n";

// A table read as a script reads it: CR LF rows, comma-separated fields, no quotes needed.
struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::string at(std::size_t row, const std::string& column) const {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == column)
        return rows[row][i];
    }
    ADD_FAILURE() << "no column " << column;
    return "";
  }
};

Csv parse_csv(const std::string& text) {
  Csv csv;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a row without CR LF";
    if (end == std::string::npos)
      break;
    const std::string line = text.substr(at, end - at);
    EXPECT_EQ(line.find_first_of("\"\r\n"), std::string::npos) << line;
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ','))
      fields.push_back(field);
    if (!line.empty() && line.back() == ',')
      fields.emplace_back();
    if (csv.header.empty())
      csv.header = fields;
    else
      csv.rows.push_back(fields);
    at = end + 2;
  }
  for (const auto& row : csv.rows)
    EXPECT_EQ(row.size(), csv.header.size());
  return csv;
}

Outcome export_golden(const ScratchDir& scratch, const char* name, std::vector<std::string> args) {
  e2e::fs::copy_file(e2e::kCasesDir / name / "expected.res", scratch.run() / "dbarnode.res",
                     e2e::fs::copy_options::overwrite_existing);
  return run_export(scratch, scratch.run(), std::move(args));
}

TEST(ExportRun, GoldenRunsInEveryTableFormat) {
  for (const char* name : {"three-bus", "gauss-two-bus-load", "gauss-two-bus-regulated",
                           "no-sweep-tol-ten", "double-circuit", "one-bus"}) {
    for (const char* format : {"json", "buses.csv", "lines.csv"}) {
      SCOPED_TRACE(std::string(name) + " " + format);
      ScratchDir scratch;
      const Outcome o = export_golden(scratch, name, {"--format", format});
      EXPECT_EQ(o.status, 0);
      const e2e::fs::path expected = kExportDir / "expected" / name;
      EXPECT_EQ(o.out, read_file(expected.string() + "." + format));
      EXPECT_EQ(o.err, read_file(expected.string() + ".stderr"));
    }
  }
}

// The picture's graph as DOT text, for a layout elsewhere (the page's Graphviz, or dot to restyle
// it): the three-bus bytes, and, where dot is installed, an SVG document laid out from them,
// which --diagram turns into the very picture that the tool lays out itself.
TEST(ExportRun, ThreeBusGraphAsDot) {
  ScratchDir scratch;
  const Outcome o = export_golden(scratch, "three-bus", {"--format", "dot", "-o", "three-bus.dot"});
  ASSERT_EQ(o.status, 0) << o.err;
  const e2e::fs::path expected = kExportDir / "expected" / "three-bus";
  EXPECT_EQ(o.err, read_file(expected.string() + ".stderr"));
  EXPECT_EQ(read_file(scratch.run() / "three-bus.dot"), read_file(expected.string() + ".dot"));
  e2e::RunOptions dot;
  dot.program = "/bin/sh";
  dot.args = {"-c", "command -v dot >/dev/null || exit 77; dot -Tsvg three-bus.dot"};
  const Outcome svg = e2e::run_program(scratch, scratch.run(), dot);
  if (svg.status == 77)
    GTEST_SKIP() << "dot is not installed (Debian's graphviz): the DOT text is not laid out";
  ASSERT_EQ(svg.status, 0) << svg.err;
  for (const char* text :
       {"<svg", ">bus 1<", ">bus 2<", ">bus 3<", "&#160;43.92 MW &#160;", "</svg>"})
    EXPECT_NE(svg.out.find(text), std::string::npos) << text;
  write_file(scratch.run() / "diagram.svg", svg.out);
  LF_SKIP_WITHOUT_GRAPHVIZ();
  const Outcome composed =
      run_export(scratch, scratch.run(), {"--format", "svg", "--diagram", "diagram.svg"});
  ASSERT_EQ(composed.status, 0) << composed.err;
  EXPECT_EQ(composed.out, run_export(scratch, scratch.run(), {"--format", "svg"}).out);
}

// A diagram that is not Graphviz's SVG, or not well-formed, or that holds a script, is refused,
// naming it; --diagram is the picture's only.
TEST(ExportRun, DiagramRefused) {
  LF_SKIP_WITHOUT_EXPAT();
  ScratchDir scratch;
  ASSERT_EQ(export_golden(scratch, "three-bus", {"--format", "dot"}).status, 0);
  write_file(scratch.run() / "diagram.svg", "<svg viewBox=\"0 0 10 10\"></svg>\n");
  const Outcome o =
      run_export(scratch, scratch.run(), {"--format", "svg", "--diagram", "diagram.svg"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  // After the report's own checks (the three-bus run leaves 1.2889 MW at bus 3).
  EXPECT_TRUE(o.err.ends_with(
      "\nloadflow-export: diagram.svg: not an SVG document as Graphviz writes it (it opens "
      "<svg width=\"Wpt\" height=\"Hpt\")\n"))
      << o.err;
  // Read by an XML parser: a cut or scripted diagram is refused at its line, nothing written.
  const std::string opening = "<svg width=\"10pt\" height=\"10pt\">\n<g>\n";
  const std::pair<std::string, std::string> parsed[] = {
      {opening + "<title>bus", "diagram.svg:3: not well-formed XML: no element found"},
      {opening + "<script>alert(1)</script></g></svg>\n",
       "diagram.svg:3: the diagram holds a script (<script>), which the picture does not carry"},
  };
  for (const auto& [text, said] : parsed) {
    SCOPED_TRACE(said);
    write_file(scratch.run() / "diagram.svg", text);
    const Outcome refused = run_export(
        scratch, scratch.run(), {"--format", "svg", "--diagram", "diagram.svg", "-o", "pic.svg"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.ends_with("\nloadflow-export: " + said + "\n")) << refused.err;
    EXPECT_FALSE(e2e::fs::exists(scratch.run() / "pic.svg"));
  }
  const Outcome json =
      run_export(scratch, scratch.run(), {"--format", "json", "--diagram", "diagram.svg"});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(json.err,
            "loadflow-export: bad command line: --diagram is the picture's: it goes with --format "
            "svg\n" +
                kUsage);
  const Outcome both =
      run_export(scratch, scratch.run(), {"-", "--format", "svg", "--diagram", "-"});
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err,
            "loadflow-export: bad command line: the report and the diagram cannot both be "
            "standard input\n" +
                kUsage);
}

// What a script sees: the JSON document and both tables agree value for value.
TEST(ExportRun, JsonAndCsvReadBack) {
  ScratchDir scratch;
  const json doc = json::parse(export_golden(scratch, "three-bus", {"--format", "json"}).out);
  const Csv buses = parse_csv(run_export(scratch, scratch.run(), {"--format", "buses.csv"}).out);
  const Csv lines = parse_csv(run_export(scratch, scratch.run(), {"--format", "lines.csv"}).out);
  EXPECT_EQ(doc["run"]["sweeps"], 12);
  EXPECT_EQ(doc["run"]["losses"]["p_mw"], 2.01727);
  ASSERT_EQ(doc["buses"].size(), 3u);
  ASSERT_EQ(buses.rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const json& bus = doc["buses"][i];
    EXPECT_EQ(bus["case_bus"], nullptr);
    EXPECT_EQ(std::stod(buses.at(i, "vm_pu")), bus["vm_pu"].get<double>());
    EXPECT_EQ(std::stod(buses.at(i, "va_deg")), bus["va_deg"].get<double>());
    EXPECT_EQ(std::stod(buses.at(i, "pg_mw")), bus["generation"]["p_mw"].get<double>());
    EXPECT_EQ(std::stod(buses.at(i, "q_injection_mvar")), bus["injection"]["q_mvar"].get<double>());
    EXPECT_EQ(buses.at(i, "type"), bus["type"]);
    EXPECT_EQ(buses.at(i, "case_bus"), "");
  }
  ASSERT_EQ(lines.rows.size(), 2u);
  EXPECT_EQ(lines.header[0], "line");
  for (std::size_t i = 0; i < 2; ++i) {
    const json& line = doc["lines"][i];
    EXPECT_EQ(std::stoi(lines.at(i, "from_bus")), line["from_bus"]);
    EXPECT_EQ(std::stod(lines.at(i, "q_to_mvar")), line["to"]["q_mvar"].get<double>());
    EXPECT_EQ(std::stod(lines.at(i, "p_loss_mw")), line["loss"]["p_mw"].get<double>());
  }
}

// An asterisk field is null in the JSON and an empty field in the table.
TEST(ExportRun, MissingValuesAreNullAndEmpty) {
  ScratchDir scratch;
  std::string text = read_file(e2e::kCasesDir / "three-bus" / "expected.res");
  const std::size_t row = text.find("      2     1.00000");
  text.replace(row + 9, 10, std::string(10, '*'));
  write_file(scratch.run() / "dbarnode.res", text);
  const Outcome j = run_export(scratch, scratch.run(), {"--format", "json"});
  EXPECT_EQ(j.status, 0);
  EXPECT_EQ(json::parse(j.out)["buses"][1]["vm_pu"], nullptr);
  EXPECT_NE(j.err.find("loadflow-export: dbarnode.res:40: note: bus 2's voltage magnitude is "
                       "printed as asterisks (too wide for its field): it is left missing\n"),
            std::string::npos)
      << j.err;
  const Csv buses = parse_csv(run_export(scratch, scratch.run(), {"--format", "buses.csv"}).out);
  EXPECT_EQ(buses.at(1, "vm_pu"), "");
  EXPECT_EQ(buses.at(1, "va_deg"), "0.158");
}

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out, err;
};

TEST(ExportRun, CommandLine) {
  const CommandCase cases[] = {
      {"no format", {}, 2, "", "loadflow-export: bad command line: no --format given\n" + kUsage},
      {"unknown format",
       {"--format", "xml"},
       2,
       "",
       "loadflow-export: bad command line: unknown format 'xml' (json, buses.csv, lines.csv, "
       "svg or dot)\n" +
           kUsage},
      {"two reports",
       {"a.res", "b.res", "--format", "json"},
       2,
       "",
       "loadflow-export: bad command line: a second report 'b.res'\n" + kUsage},
      {"unknown option",
       {"--format", "json", "--pretty"},
       2,
       "",
       "loadflow-export: bad command line: unknown option '--pretty'\n" + kUsage},
      {"an option that takes no value given one",
       {"--format", "json", "--help=x"},
       2,
       "",
       "loadflow-export: bad command line: unknown option '--help=x'\n" + kUsage},
      {"no report",
       {"missing.res", "--format", "json"},
       2,
       "",
       "loadflow-export: cannot read report missing.res: No such file or directory\n"},
      // Refused before anything is read: the first would leave nothing for the second.
      {"report and case both from standard input",
       {"-", "--case", "-", "--format", "json"},
       2,
       "",
       "loadflow-export: bad command line: the report and the case file cannot both be standard "
       "input\n" +
           kUsage},
      {"a file name escaped and cut",
       {"\x1b[2J" + std::string(90, 'r'), "--format", "json"},
       2,
       "",
       "loadflow-export: cannot read report \\x1B[2J" + std::string(73, 'r') +
           "...: No such file or directory\n"},
      {"version", {"--version"}, 0, "loadflow-export 1.0\n", ""},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const Outcome o = run_export(scratch, scratch.run(), c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
  }
  ScratchDir scratch;
  const Outcome help = run_export(scratch, scratch.run(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(kUsage, 0), 0u);
}

// "-" reads the report from standard input, here the console copy of the run (its report lines
// only: the dialogue went to standard error), and the messages call it so.
TEST(ExportRun, ReportOnStandardInput) {
  ScratchDir scratch;
  const Outcome from_file = export_golden(scratch, "three-bus", {"--format", "buses.csv"});
  const Outcome piped = run_export(scratch, scratch.run(), {"-", "--format", "buses.csv"},
                                   read_file(e2e::kCasesDir / "three-bus" / "expected.stdout"));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, from_file.out);
  EXPECT_EQ(piped.err.rfind("loadflow-export: standard input: the answer meets the data's powers "
                            "to 1.70 MW and 0.37 Mvar (buses 2 and 3)",
                            0),
            0u)
      << piped.err;
  const Outcome empty = run_export(scratch, scratch.run(), {"-", "--format", "json"});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err,
            "loadflow-export: standard input:1: not a report of loadflow: the file is empty\n");
}

// Every input is read up to 256 MiB: a larger one is refused unread, named as the messages name
// it; a case on standard input is named so.
TEST(ExportRun, InputsAreBoundedAndNamed) {
  ScratchDir scratch;
  const e2e::fs::path dir = scratch.run();
  import_and_solve(scratch, dir, kImportCases / "five-bus.m");
  write_file(dir / "huge", "");
  e2e::fs::resize_file(dir / "huge", (std::uintmax_t{256} << 20) + 1);
  const Outcome report = run_export(scratch, dir, {"huge", "--format", "json"});
  EXPECT_EQ(report.status, 2);
  EXPECT_EQ(report.err, "loadflow-export: huge: the report is larger than 256 MiB\n");
  const Outcome huge_case = run_export(scratch, dir, {"--case", "huge", "--format", "json"});
  EXPECT_EQ(huge_case.status, 2);
  EXPECT_EQ(huge_case.err, "loadflow-export: huge: the case file is larger than 256 MiB\n");
  const Outcome other = run_export(scratch, dir, {"--case", "-", "--format", "json"},
                                   read_file(kImportCases / "three-bus.m"));
  EXPECT_EQ(other.status, 4);
  EXPECT_EQ(other.err.rfind("loadflow-export: standard input: the case does not give the network "
                            "of the report: ",
                            0),
            0u)
      << other.err;
  EXPECT_EQ(other.out, "");
}

// A refused report names itself and its line; nothing is written.
TEST(ExportRun, RefusedReportEndsWithStatusTwo) {
  ScratchDir scratch;
  const Outcome o =
      export_golden(scratch, "refuse-at-first-pause", {"--format", "json", "-o", "out.json"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "loadflow-export: dbarnode.res:22: the report ends at the data echo: the run stopped "
            "at the first pause\n");
  EXPECT_FALSE(e2e::fs::exists(scratch.run() / "out.json"));
}

// -o writes what standard output would get, and never over the report or the case file (the
// writer's other refusals are tested in tests/tools/).
TEST(ExportRun, OutputFile) {
  ScratchDir scratch;
  const Outcome to_stdout = export_golden(scratch, "three-bus", {"--format", "lines.csv"});
  const Outcome to_file =
      run_export(scratch, scratch.run(), {"--format", "lines.csv", "-o", "lines.csv"});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(read_file(scratch.run() / "lines.csv"), to_stdout.out);
  const std::string report = read_file(scratch.run() / "dbarnode.res");
  const Outcome onto_report =
      run_export(scratch, scratch.run(), {"--format", "json", "-o", "./dbarnode.res"});
  EXPECT_EQ(onto_report.status, 2);
  EXPECT_NE(onto_report.err.find(
                "loadflow-export: the output ./dbarnode.res is the report dbarnode.res\n"),
            std::string::npos)
      << onto_report.err;
  EXPECT_EQ(read_file(scratch.run() / "dbarnode.res"), report);
  // Nor over the case file given with --case, by any name.
  const e2e::fs::path five = kImportCases / "five-bus.m";
  import_and_solve(scratch, scratch.run(), five);
  e2e::fs::copy_file(five, scratch.run() / "five.m");
  e2e::fs::create_symlink("five.m", scratch.run() / "link.m");
  const Outcome onto_case =
      run_export(scratch, scratch.run(), {"--case", "five.m", "--format", "json", "-o", "link.m"});
  EXPECT_EQ(onto_case.status, 2);
  EXPECT_EQ(onto_case.err,
            kFiveBusResidual + "loadflow-export: the output link.m is the case file five.m\n");
  EXPECT_EQ(read_file(scratch.run() / "five.m"), read_file(five));
  // Nor over the case file read from standard input.
  e2e::RunOptions piped;
  piped.program = kExportProgram;
  piped.input_path = scratch.run() / "five.m";
  piped.args = {"--case", "-", "--format", "json", "-o", "link.m"};
  const Outcome onto_piped_case = e2e::run_program(scratch, scratch.run(), piped);
  EXPECT_EQ(onto_piped_case.status, 2);
  EXPECT_EQ(
      onto_piped_case.err,
      kFiveBusResidual + "loadflow-export: the output link.m is the case file on standard input\n");
  EXPECT_EQ(read_file(scratch.run() / "five.m"), read_file(five));
}

// A standard stream the shell opened is written through as it was opened: `>> log.txt` keeps
// the old lines (and on standard error, the report's checks before the output).
TEST(ExportRun, OutputToAnAppendedStandardStream) {
  ScratchDir scratch;
  const Outcome plain = export_golden(scratch, "three-bus", {"--format", "buses.csv"});
  ASSERT_EQ(plain.status, 0);
  const std::pair<const char*, std::string> rows[] = {
      {"echo old > log.txt; \"$0\" --format buses.csv -o /dev/stdout >> log.txt 2>/dev/null",
       "old\n" + plain.out},
      {"echo old > log.txt; \"$0\" --format buses.csv -o /dev/stderr 2>> log.txt",
       "old\n" + plain.err + plain.out},
  };
  for (const auto& [script, holds] : rows) {
    SCOPED_TRACE(script);
    const Outcome o = e2e::run_program(scratch, scratch.run(),
                                       e2e::shell_script(scratch, script, kExportProgram));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read_file(scratch.run() / "log.txt"), holds);
  }
}

// Standard output open on an input is that input: the report is not replaced by its JSON,
// nor the case file grown by it.
TEST(ExportRun, StandardOutputOnAnInputIsRefused) {
  ScratchDir scratch;
  const e2e::fs::path dir = scratch.run();
  import_and_solve(scratch, dir, kImportCases / "five-bus.m");
  e2e::fs::copy_file(kImportCases / "five-bus.m", dir / "five.m");
  const std::string report = read_file(dir / "dbarnode.res");
  const std::pair<const char*, const char*> rows[] = {
      {"\"$0\" dbarnode.res --format json -o - 1<> dbarnode.res",
       "loadflow-export: standard output is the report dbarnode.res\n"},
      {"\"$0\" --format json >> dbarnode.res",
       "loadflow-export: standard output is the report dbarnode.res\n"},
      {"\"$0\" --case five.m --format buses.csv >> five.m",
       "loadflow-export: standard output is the case file five.m\n"},
  };
  for (const auto& [script, said] : rows) {
    SCOPED_TRACE(script);
    const Outcome o =
        e2e::run_program(scratch, dir, e2e::shell_script(scratch, script, kExportProgram));
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.err.ends_with(said)) << o.err;
    EXPECT_EQ(read_file(dir / "dbarnode.res"), report);
    EXPECT_EQ(read_file(dir / "five.m"), read_file(kImportCases / "five-bus.m"));
  }
}

// Short of memory (ulimit -v, through a shell), the tool names the input it was reading and
// ends with status 2: the old picture whole, no temporary file left.
TEST(ExportRun, OutOfMemoryEndsWithStatusTwoAndTheOldFileWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory is far beyond any ulimit -v";
#endif
  ScratchDir scratch;
  const e2e::fs::path dir = scratch.run();
  e2e::fs::copy_file(e2e::kCasesDir / "three-bus" / "expected.res", dir / "dbarnode.res");
  const std::string opening = "<svg width=\"10pt\" height=\"10pt\"><title>";
  write_file(dir / "small.svg", opening + "x</title></svg>\n");
  write_file(dir / "big.svg", opening + std::string(30'000'000, 't') + "</title></svg>\n");
  e2e::RunOptions shell;
  shell.program = "/bin/sh";
  const auto limited = [&](const char* diagram) {
    shell.args = {"-c",
                  std::string("ulimit -v 40000; exec \"$0\" --format svg --diagram ") + diagram +
                      " -o pic.svg",
                  kExportProgram.string()};
    return e2e::run_program(scratch, dir, shell);
  };
  const Outcome small = limited("small.svg");
  if (small.status != 0)
    GTEST_SKIP() << "the exporter does not run within ulimit -v 40000 here: " << small.err;
  const std::string picture = read_file(dir / "pic.svg");
  const Outcome o = limited("big.svg");
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(o.err.ends_with("\nloadflow-export: not enough memory to read big.svg\n")) << o.err;
  EXPECT_EQ(read_file(dir / "pic.svg"), picture);
  std::vector<std::string> names;
  for (const auto& entry : e2e::fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"big.svg", "dbarnode.res", "pic.svg", "small.svg"}));
}

// The nine-bus case numbers its buses 10, 20, ..., 90: imported, solved and exported with
// --case, every bus and line end goes by the case's number, and the base power is the case's.
TEST(ExportRun, CaseNumbersOfARenumberedCase) {
  ScratchDir scratch;
  const e2e::fs::path nine = kExportDir / "cases" / "nine-bus.m";
  import_and_solve(scratch, scratch.run(), nine);
  const Outcome o =
      run_export(scratch, scratch.run(), {"--case", nine.string(), "--format", "json"});
  ASSERT_EQ(o.status, 0) << o.err;
  const json doc = json::parse(o.out);
  ASSERT_EQ(doc["buses"].size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(doc["buses"][i]["bus"], i + 1);
    EXPECT_EQ(doc["buses"][i]["case_bus"], 10 * (i + 1));
  }
  EXPECT_EQ(doc["buses"][1]["type"], "regulated");
  EXPECT_EQ(doc["lines"][1]["from_case_bus"], 40);  // the case's branch 40-50
  EXPECT_EQ(doc["lines"][1]["to_case_bus"], 50);
  EXPECT_EQ(doc["run"]["base_mva"], 100.0);
  EXPECT_EQ(doc["run"]["base_mva_from"], "case");
  const Csv lines = parse_csv(
      run_export(scratch, scratch.run(), {"--case", nine.string(), "--format", "lines.csv"}).out);
  EXPECT_EQ(lines.at(6, "from_case_bus"), "70");
  EXPECT_EQ(lines.at(6, "to_case_bus"), "20");
}

// A flat start changes the initial voltages of the echo (bus 50 at 1.02 pu in the case, 1.00 in
// the data file): the case still names the buses.
TEST(ExportRun, CaseImportedWithAFlatStartMatches) {
  ScratchDir scratch;
  std::string text = read_file(kExportDir / "cases" / "nine-bus.m");
  const std::string bus = "\t50\t1\t125\t50\t0\t0\t1\t1\t0";
  text.replace(text.find(bus), bus.size(), "\t50\t1\t125\t50\t0\t0\t1\t1.02\t0");
  write_file(scratch.run() / "nine.m", text);
  import_and_solve(scratch, scratch.run(), scratch.run() / "nine.m", {"--flat"});
  EXPECT_NE(read_file(scratch.run() / "dbarnode.res")
                .find("     5    0.0000    0.0000  125.0000   50.0000     1.00     0.00     1"),
            std::string::npos);
  const Outcome o =
      run_export(scratch, scratch.run(), {"--case", "nine.m", "--format", "buses.csv"});
  ASSERT_EQ(o.status, 0) << o.err;
  const Csv buses = parse_csv(o.out);
  EXPECT_EQ(buses.at(8, "case_bus"), "90");
  EXPECT_EQ(buses.at(4, "v0_re_pu"), "1");  // the flat import's, which made the report
}

// The program holds a regulated bus at |V| whatever Q it takes. With the case, each regulated
// bus whose Q (from the flow table: bus 20's 6.6536 Mvar at its one line's end, bus 30's
// -10.8607) lies outside its generators' limits is named, beyond the allowance of the printed
// digits and the program's rounding (about 0.007 Mvar on these lines) and not within it; the
// initial voltage is the case's 1.025, where the report prints 1.02.
TEST(ExportRun, RegulatedBusesBeyondTheirReactiveLimits) {
  const std::string nine = read_file(kExportDir / "cases" / "nine-bus.m");
  auto limits = [&nine](const char* slack, const char* at20, const char* at30) {
    std::string text = nine;
    for (const auto& [from, to] : {std::pair{"\t10\t0\t0\t300\t-300\t", slack},
                                   {"\t20\t163\t0\t300\t-300\t", at20},
                                   {"\t30\t85\t0\t300\t-300\t", at30}})
      text.replace(text.find(from), std::string(from).size(), to);
    return text;
  };
  ScratchDir scratch;
  write_file(
      scratch.run() / "beyond.m",
      limits("\t10\t0\t0\tInf\t-300\t", "\t20\t163\t0\t5\t-300\t", "\t30\t85\t0\t300\t-5\t"));
  write_file(scratch.run() / "within.m",
             limits("\t10\t0\t0\tInf\t-300\t", "\t20\t163\t0\t6.65\t-300\t",
                    "\t30\t85\t0\t300\t-10.86\t"));
  import_and_solve(scratch, scratch.run(), scratch.run() / "beyond.m");
  Outcome o = run_export(scratch, scratch.run(), {"--case", "beyond.m", "--format", "json"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err,
            "loadflow-export: dbarnode.res: check: bus 2 (case bus 20, a regulated bus): the flows "
            "imply a reactive generation of 6.6536 Mvar, above the 5 Mvar of its generators' Qmax "
            "in the case; reactive limits are not enforced\n"
            "loadflow-export: dbarnode.res: check: bus 3 (case bus 30, a regulated bus): the flows "
            "imply a reactive generation of -10.8607 Mvar, below the -5 Mvar of its generators' "
            "Qmin in the case; reactive limits are not enforced\n"
            "loadflow-export: dbarnode.res: the answer meets the data's powers to 0.0018 MW and "
            "0.0005 Mvar (buses 7 and 4); the tolerance bounds the change of the voltages in the "
            "last sweep, not the powers\n");
  json doc = json::parse(o.out);
  EXPECT_EQ(doc["buses"][0]["reactive_limits"],
            json::parse(R"({"qmin_mvar": -300.0, "qmax_mvar": null, "outside": null})"));
  EXPECT_EQ(doc["buses"][1]["reactive_limits"],
            json::parse(R"({"qmin_mvar": -300.0, "qmax_mvar": 5.0, "outside": true})"));
  EXPECT_EQ(doc["buses"][2]["reactive_limits"]["outside"], true);
  EXPECT_EQ(doc["buses"][3]["reactive_limits"], nullptr);  // no generator
  EXPECT_EQ(doc["buses"][1]["initial_voltage"], json::parse(R"({"re_pu": 1.025, "im_pu": 0.0})"));
  const Csv buses = parse_csv(
      run_export(scratch, scratch.run(), {"--case", "beyond.m", "--format", "buses.csv"}).out);
  EXPECT_EQ(buses.at(1, "v0_re_pu"), "1.025");
  EXPECT_EQ(buses.at(1, "v0_im_pu"), "0");

  o = run_export(scratch, scratch.run(), {"--case", "within.m", "--format", "json"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.find("check:"), std::string::npos) << o.err;
  doc = json::parse(o.out);
  EXPECT_EQ(doc["buses"][1]["reactive_limits"]["outside"], false);
  EXPECT_EQ(doc["buses"][2]["reactive_limits"]["outside"], false);
}

// Another case, an edited one and a malformed one are refused; nothing is written.
TEST(ExportRun, CaseThatDoesNotMatchIsRefused) {
  ScratchDir scratch;
  const e2e::fs::path nine = kExportDir / "cases" / "nine-bus.m";
  import_and_solve(scratch, scratch.run(), nine);
  std::string edited = read_file(nine);
  const std::string branch = "\t40\t50\t0.01\t0.085";
  edited.replace(edited.find(branch), branch.size(), "\t40\t50\t0.02\t0.085");
  write_file(scratch.run() / "edited.m", edited);
  write_file(scratch.run() / "malformed.m",
             "function mpc = x\nmpc.version = '2';\nmpc.bus = 1 + 2;\n");
  const std::string five = (kImportCases / "five-bus.m").string();
  const struct {
    std::string case_file;
    int status;
    std::string err;
  } cases[] = {
      {five, 4,
       "loadflow-export: " + five +
           ": the case does not give the network of the report: the case has 5 buses, the "
           "report 9\n"},
      {"edited.m", 4,
       "loadflow-export: edited.m: the case does not give the network of the report: line 2's "
       "resistance is 0.0100 in the report and 0.02 in the case\n"},
      {"malformed.m", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.case_file);
    const Outcome o = run_export(scratch, scratch.run(),
                                 {"--case", c.case_file, "--format", "json", "-o", "out.json"});
    EXPECT_EQ(o.status, c.status);
    if (!c.err.empty())
      EXPECT_EQ(o.err, c.err);
    else
      EXPECT_EQ(o.err.rfind("loadflow-export: malformed.m:3: ", 0), 0u) << o.err;
    EXPECT_FALSE(e2e::fs::exists(scratch.run() / "out.json"));
  }
}

// The whole chain on the bundled five-bus case, in three commands as the README gives them.
// Figures read off the report by eye and summed by hand: the slack bus's generation from its two
// lines, 88.8616 + 40.7220 MW and -8.5799 + 1.1582 Mvar; bus 2's, -87.4512 + 24.6938 + 27.9355 +
// 54.8225 + 20 (its load) = 40.0006 MW against the 40 of its data; line 7's loss 6.3333 -
// 6.3026 MW.
TEST(ExportRun, FiveBusChain) {
  ScratchDir scratch;
  const e2e::fs::path five = kImportCases / "five-bus.m";
  import_and_solve(scratch, scratch.run(), five);
  const Outcome o = run_export(scratch, scratch.run(),
                               {"--case", five.string(), "--format", "json", "-o", "five.json"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, kFiveBusResidual);
  const json doc = json::parse(read_file(scratch.run() / "five.json"));
  ASSERT_EQ(doc["buses"].size(), 5u);
  ASSERT_EQ(doc["lines"].size(), 7u);
  EXPECT_EQ(doc["buses"][0]["type"], "slack");
  EXPECT_EQ(doc["buses"][0]["vm_pu"], 1.06);
  EXPECT_EQ(doc["run"]["sweeps"], 85);
  EXPECT_EQ(doc["run"]["losses"]["p_mw"], 4.58664);
  EXPECT_EQ(doc["run"]["losses"]["q_mvar"], -17.42167);
  EXPECT_EQ(doc["buses"][0]["generation"]["p_mw"], 129.5836);
  EXPECT_EQ(doc["buses"][0]["generation"]["q_mvar"], -7.4217);
  EXPECT_EQ(doc["buses"][1]["generation"]["p_mw"], 40.0006);
  EXPECT_EQ(doc["lines"][6]["loss"]["p_mw"], 0.0307);
  // The residual by hand from the flow table, the data's generation less the flows' sum and the
  // load (all five are load buses but the slack bus 1):
  //   bus 2: 40 - (-87.4512 + 24.6938 + 27.9355 + 54.8225 + 20) = -0.0006 MW,
  //          30 - (6.1489 + 3.5464 + 2.9618 + 7.3430 + 10) = -0.0001 Mvar
  //   bus 3: 0 - (-39.5301 - 24.3423 + 18.8733 + 45) = -0.0009, 0 - (-3.0139 - 6.7840 - 5.2029 +
  //   15)
  //          = 0.0008
  //   bus 4: 0 - (-27.4942 - 18.8377 + 6.3333 + 40) = -0.0014, 0 - (-5.9275 + 3.2131 - 2.2846 + 5)
  //          = -0.0010
  //   bus 5: 0 - (-53.6973 - 6.3026 + 60) = -0.0001, 0 - (-7.1673 - 2.8329 + 10) = 0.0002
  const double p_mismatch[] = {-0.0006, -0.0009, -0.0014, -0.0001};
  const double q_mismatch[] = {-0.0001, 0.0008, -0.0010, 0.0002};
  EXPECT_EQ(doc["buses"][0]["mismatch"]["p_mw"], nullptr);
  EXPECT_EQ(doc["buses"][0]["mismatch"]["q_mvar"], nullptr);
  for (std::size_t bus = 1; bus < 5; ++bus) {
    SCOPED_TRACE(bus + 1);
    EXPECT_EQ(doc["buses"][bus]["mismatch"]["p_mw"], p_mismatch[bus - 1]);
    EXPECT_EQ(doc["buses"][bus]["mismatch"]["q_mvar"], q_mismatch[bus - 1]);
  }
  EXPECT_EQ(doc["run"]["largest_mismatch"],
            json::parse(R"({"p_mw": 0.0014, "p_bus": 4, "q_mvar": 0.001, "q_bus": 4})"));
  LF_SKIP_WITHOUT_GRAPHVIZ();
  const Outcome svg = run_export(scratch, scratch.run(),
                                 {"--case", five.string(), "--format", "svg", "-o", "five.svg"});
  EXPECT_EQ(svg.status, 0) << svg.err;
  // The README's picture is this one, byte for byte.
  EXPECT_EQ(read_file(scratch.run() / "five.svg"),
            read_file(e2e::fs::path(LOADFLOW_EXPORT_DIR) / ".." / ".." / "docs" / "five-bus.svg"));
  // The long options take their value after "=" as well.
  const Outcome eq = run_export(scratch, scratch.run(),
                                {"--case=" + five.string(), "--format=json", "-o", "five2.json"});
  EXPECT_EQ(eq.status, 0) << eq.err;
  EXPECT_EQ(read_file(scratch.run() / "five2.json"), read_file(scratch.run() / "five.json"));
}

}  // namespace
}  // namespace lf::exporter::test
