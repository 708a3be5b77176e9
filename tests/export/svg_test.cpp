// The picture: a well-formed SVG document that a real renderer turns into a picture that is not
// empty, for the three-bus example, the meshed nine-bus case and the 15-bus radial feeder, whose
// buses must hang as a tree from the slack bus.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "export/dot_text.h"
#include "export/export_program.h"
#include "export/picture_graph.h"
#include "export/report_reader.h"
#include "export/solution.h"

namespace lf::exporter::test {
namespace {

using e2e::Outcome;
using e2e::read_file;
using e2e::ScratchDir;

Outcome run_tool(const ScratchDir& scratch, const char* program, std::vector<std::string> args) {
  e2e::RunOptions options;
  options.program = program;
  options.args = std::move(args);
  return e2e::run_program(scratch, scratch.run(), options);
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Exports the report in the scratch folder to pic.svg, checks it as XML and renders it to
// pic.png; returns the SVG.
std::string picture(const ScratchDir& scratch, std::vector<std::string> args) {
  args.insert(args.end(), {"--format", "svg", "-o", "pic.svg"});
  const Outcome o = run_export(scratch, scratch.run(), args);
  EXPECT_EQ(o.status, 0) << o.err;
  const Outcome xml = run_tool(scratch, LOADFLOW_XMLLINT, {"--noout", "pic.svg"});
  EXPECT_EQ(xml.status, 0) << xml.err;
  const Outcome png = run_tool(scratch, LOADFLOW_RSVG_CONVERT, {"pic.svg", "-o", "pic.png"});
  EXPECT_EQ(png.status, 0) << png.err;
  const std::string bytes = read_file(scratch.run() / "pic.png");
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  if (bytes.size() < 24)
    return "";
  EXPECT_GT(big_endian(bytes, 16), 400u);  // width
  EXPECT_GT(big_endian(bytes, 20), 300u);  // height
  // A blank page of that size compresses to a few hundred bytes; nodes, text and edges do not.
  EXPECT_GT(bytes.size(), 20000u);
  return read_file(scratch.run() / "pic.svg");
}

bool holds(const std::string& svg, const std::string& text) {
  return svg.find(text) != std::string::npos;
}

// The graph handed to Graphviz for the three-bus example, as DOT text: every attribute of every
// node and edge, quoted and escaped, edges away from the slack bus.
TEST(ExportSvg, ThreeBusGraphBeforeTheLayout) {
  ReportRead read = read_report(read_file(e2e::kCasesDir / "three-bus" / "expected.res"));
  ASSERT_TRUE(read.report) << read.refusal.text;
  Solution s;
  s.report = std::move(*read.report);
  std::string expected = R"(digraph network {
  rankdir="TB";
  nodesep="0.5";
  ranksep="0.7";
  fontname="Helvetica";
  bgcolor="transparent";
  "bus1" [label="bus 1\n1.06000 pu\n0.000DEG", fontname="Helvetica", fontsize="11", fillcolor="#eb785f", fontcolor="#000000", tooltip="slack bus 1", shape="box", peripheries="2", style="filled", penwidth="1.5"];
  "bus2" [label="bus 2\n1.00000 pu\n0.158DEG", fontname="Helvetica", fontsize="11", fillcolor="#74c476", fontcolor="#000000", tooltip="regulated bus 2", shape="box", peripheries="2", style="rounded,filled", penwidth="1.5"];
  "bus3" [label="bus 3\n0.99003 pu\n-0.777DEG", fontname="Helvetica", fontsize="11", fillcolor="#85cb85", fontcolor="#000000", tooltip="load bus 3", shape="ellipse", style="filled"];
  "bus1" -> "bus2" [key="line1", label="    27.43 MW    \n    93.49 Mvar    ", fontname="Helvetica", fontsize="9", dir="forward", penwidth="4.12", arrowsize="1.01", color="#404040", tooltip="line 1"];
  "bus2" -> "bus3" [key="line2", label="     43.92 MW     \n     12.26 Mvar     ", fontname="Helvetica", fontsize="9", dir="forward", penwidth="6.00", arrowsize="1.20", color="#404040", tooltip="line 2"];
}
)";
  for (std::size_t at; (at = expected.find("DEG")) != std::string::npos;)
    expected.replace(at, 3, "\xC2\xB0");
  EXPECT_EQ(dot_text(picture_graph(s)), expected);
}

// DOT text of a graph made by hand: quotes, backslashes and line ends escaped in names and
// values alike, no brackets where there is no attribute, and an edge's name first as its key.
TEST(ExportSvg, DotTextQuotesEveryNameAndValue) {
  PictureGraph graph;
  graph.attributes = {{"label", "a \"b\"\\c"}};
  graph.nodes = {{"n\"1", {}}, {"n\\2", {{"label", "x\ny"}, {"tooltip", ""}}}};
  graph.edges = {{"e\n1", {{"dir", "back"}}, 1, 0}, {"e2", {}, 0, 1}};
  EXPECT_EQ(dot_text(graph), R"(digraph network {
  label="a \"b\"\\c";
  "n\"1";
  "n\\2" [label="x\ny", tooltip=""];
  "n\\2" -> "n\"1" [key="e\n1", dir="back"];
  "n\"1" -> "n\\2" [key="e2"];
}
)");
}

TEST(ExportSvg, ThreeBusPicture) {
  LF_SKIP_WITHOUT_GRAPHVIZ();
  ScratchDir scratch;
  e2e::fs::copy_file(e2e::kCasesDir / "three-bus" / "expected.res", scratch.run() / "dbarnode.res");
  const std::string svg = picture(scratch, {});
  for (const char* text :
       {">bus 1<", ">bus 2<", ">bus 3<", ">0.99003 pu<", "&#160;27.43 MW &#160;",
        "&#160;93.49 Mvar &#160;", "Solved in 12 sweeps; losses 2.01727 MW, -4.06603 Mvar",
        "Voltage profile", "double outline: generation at the bus"})
    EXPECT_TRUE(holds(svg, text)) << text;
  // Its own colours on a dark screen, scoped to the picture: a page may hold it inline.
  EXPECT_TRUE(holds(svg,
                    "class=\"loadflow-picture\">\n<style>@media screen and "
                    "(prefers-color-scheme: dark) { .loadflow-picture .paper"));
  EXPECT_TRUE(holds(svg, "fill=\"#ffffff\" class=\"paper\"/>"));
}

// A double outline for every bus that generates: the slack bus, a regulated bus, and the
// feeder's load bus 12, whose data give it 12 MW; none for a load bus without generation. The
// blanks around a line's label grow with its width (1 to 6 points): two, then one more for
// every two points.
TEST(ExportSvg, FeederGeneratorsAndLabelsInTheGraph) {
  for (const char* name : {"feeder15", "three-bus"}) {
    ReportRead read = read_report(read_file(e2e::kCasesDir / name / "expected.res"));
    ASSERT_TRUE(read.report) << read.refusal.text;
    Solution s;
    s.report = std::move(*read.report);
    const PictureGraph graph = picture_graph(s);
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
      const EchoBus& bus = s.report.buses[i];
      const bool generates =
          (bus.pg && *bus.pg != 0) || (bus.qg && *bus.qg != 0) || (bus.type && *bus.type == 0);
      bool doubled = false;
      for (const auto& [key, value] : graph.nodes[i].attributes)
        doubled = doubled || (key == "peripheries" && value == "2");
      EXPECT_EQ(doubled, generates) << name << " bus " << i + 1;
    }
    for (const GraphObject& edge : graph.edges) {
      std::string label, width;
      for (const auto& [key, value] : edge.attributes) {
        if (key == "label")
          label = value;
        if (key == "penwidth")
          width = value;
      }
      const std::size_t blanks = label.find_first_not_of(' ');
      EXPECT_EQ(blanks, 2 + static_cast<std::size_t>(std::lround(std::stod(width) / 2)))
          << name << " " << edge.name << ": " << label;
    }
  }
  // The feeder's bus 12 is a load bus with generation in its data.
  ReportRead read = read_report(read_file(e2e::kCasesDir / "feeder15" / "expected.res"));
  ASSERT_TRUE(read.report);
  ASSERT_TRUE(read.report->buses[11].pg);
  EXPECT_EQ(*read.report->buses[11].pg, 12.0);
  EXPECT_EQ(read.report->buses[11].type, 1);
}

// Bus 5 of the nine-bus case is case bus 50: the picture names buses by the case.
TEST(ExportSvg, MeshedNineBusPictureInCaseNumbers) {
  LF_SKIP_WITHOUT_GRAPHVIZ();
  ScratchDir scratch;
  const e2e::fs::path nine = kExportDir / "cases" / "nine-bus.m";
  import_and_solve(scratch, scratch.run(), nine);
  const std::string svg = picture(scratch, {"--case", nine.string()});
  for (const char* text : {">bus 10<", ">bus 50<", ">bus 90<", "base 100 MVA"})
    EXPECT_TRUE(holds(svg, text)) << text;
  EXPECT_FALSE(holds(svg, ">bus 5<"));
}

// The vertical place of each bus's label in the diagram: the first text of its node.
std::map<int, double> label_heights(const std::string& svg) {
  std::map<int, double> y;
  for (std::size_t node = svg.find("class=\"node\""); node != std::string::npos;
       node = svg.find("class=\"node\"", node + 1)) {
    const std::size_t at = svg.find("<title>bus", node);
    const int bus = std::stoi(svg.substr(at + 10));
    const std::size_t text = svg.find("<text", at);
    const std::size_t attr = svg.find(" y=\"", text);
    y[bus] = std::stod(svg.substr(attr + 4));
  }
  return y;
}

// Every line of the feeder runs from the bus nearer the slack bus to the one further away; in
// the picture each such bus stands above the next.
TEST(ExportSvg, RadialFeederHangsFromTheSlackBus) {
  LF_SKIP_WITHOUT_GRAPHVIZ();
  ScratchDir scratch;
  e2e::fs::copy_file(e2e::kCasesDir / "feeder15" / "expected.res", scratch.run() / "dbarnode.res");
  const std::string svg = picture(scratch, {});
  const std::map<int, double> y = label_heights(svg);
  ASSERT_EQ(y.size(), 15u);
  const int lines[][2] = {{1, 2}, {2, 3},  {3, 4},   {4, 5},  {5, 6},   {6, 7},  {7, 8},
                          {3, 9}, {9, 10}, {10, 11}, {5, 12}, {12, 13}, {7, 14}, {14, 15}};
  for (const auto& l : lines)
    EXPECT_LT(y.at(l[0]), y.at(l[1])) << l[0] << "-" << l[1];
  EXPECT_TRUE(holds(svg, ">0.92830 pu<"));  // the far end, below the limit
}

// Graphviz is recommended, not required: with its two libraries hidden (an empty file bound over
// each, in a mount namespace of the child alone) the picture asks for the package with status 4
// and writes nothing, while a table and the picture's DOT text are written as ever.
TEST(ExportSvg, WithoutGraphvizThePictureAsksForItsPackage) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "hiding a library needs root (unshare --mount), as in CI";
  ScratchDir scratch;
  e2e::fs::copy_file(e2e::kCasesDir / "feeder15" / "expected.res", scratch.run() / "dbarnode.res");
  // Binds /dev/null over the files that ldconfig names for both libraries, then records the
  // status of each export.
  const std::string hide = R"sh(
    mount --make-rprivate / || exit 9
    for soname in libgvc.so.6 libcgraph.so.6; do
      lib=$(ldconfig -p | awk -v n="$soname" '$1 == n { print $NF; exit }')
      [ -n "$lib" ] || exit 9
      mount --bind /dev/null "$(readlink -f "$lib")" || exit 9
    done
    "$1" --format svg -o pic.svg; echo "svg $?" >status
    "$1" --format lines.csv -o lines.csv; echo "csv $?" >>status
    "$1" --format dot -o pic.dot; echo "dot $?" >>status)sh";
  const Outcome o = run_tool(
      scratch, "/usr/bin/unshare",
      {"--mount", "sh", "-c", hide, "sh", e2e::shell_program(scratch, kExportProgram).string()});
  if (o.status == 9 || o.status == 1)
    GTEST_SKIP() << "no mount namespace with both libraries hidden here (status " << o.status
                 << "): " << o.err;
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(read_file(scratch.run() / "status"), "svg 4\ncsv 0\ndot 0\n");
  // Each export says the residual of the feeder's answer; the picture alone fails.
  const std::string residual =
      "loadflow-export: dbarnode.res: the answer meets the data's powers to 0.0048 MW and 0.0012 "
      "Mvar (buses 7 and 6); the tolerance bounds the change of the voltages in the last sweep, "
      "not the powers\n";
  EXPECT_EQ(o.err,
            residual +
                "loadflow-export: the picture needs Graphviz: install the package libgvc6\n" +
                residual + residual);
  EXPECT_FALSE(e2e::fs::exists(scratch.run() / "pic.svg"));
  EXPECT_EQ(read_file(scratch.run() / "lines.csv").substr(0, 5), "line,");
  EXPECT_EQ(read_file(scratch.run() / "pic.dot").substr(0, 17), "digraph network {");
}

}  // namespace
}  // namespace lf::exporter::test
