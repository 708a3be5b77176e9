// Fuzz target for the exporter's picture up to what is handed to Graphviz: arbitrary bytes read
// as a report, and every report it accepts turned into the diagram's graph and its DOT text,
// with no layout (Graphviz is never loaded). Checks that nothing crashes, that the graph has a
// node per bus and an edge per line between existing nodes, that every attribute has a name and
// every node a unique one, and that the DOT text quotes every string whole: balanced quotes, no
// raw line end inside one, one statement a line.
//
// Built with clang++ -fsanitize=fuzzer,address,undefined by scripts/fuzz; the seeds in
// fuzz/export-corpus/ and tests/cases/feeder15/ are replayed through the same entry point by the
// fuzz replay tests.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "export/derived.h"
#include "export/dot_text.h"
#include "export/picture_graph.h"
#include "export/report_reader.h"
#include "export/solution.h"

namespace {

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "picture_fuzz: %s\n", what);
  std::abort();
}

// Lines of the DOT text outside its quoted strings, each quoted string closed on its line.
std::size_t dot_lines(const std::string& dot) {
  bool quoted = false, escaped = false;
  std::size_t lines = 0;
  for (const char c : dot) {
    if (quoted) {
      check(c != '\n', "a line end inside a quoted DOT string");
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '\n') {
      ++lines;
    }
  }
  check(!quoted, "a DOT string left open");
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lf::exporter;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReportRead read = read_report(text);
  if (!read.report)
    return 0;
  Solution s;
  s.report = std::move(*read.report);
  s.derived = derive(s.report);
  s.base_mva = s.derived.base_mva;
  const PictureGraph graph = picture_graph(s);
  const std::size_t n = s.report.buses.size();
  check(graph.nodes.size() == n, "not one node per bus");
  check(graph.edges.size() == s.report.lines.size(), "not one edge per line");
  std::set<std::string> names;
  for (const GraphObject& node : graph.nodes) {
    check(names.insert(node.name).second, "two nodes of one name");
    for (const auto& [name, value] : node.attributes)
      check(!name.empty(), "a node attribute without a name");
  }
  for (const GraphObject& edge : graph.edges) {
    check(edge.tail < n && edge.head < n, "an edge to a node that is not there");
    check(!edge.name.empty(), "an edge without a name");
    for (const auto& [name, value] : edge.attributes)
      check(!name.empty(), "an edge attribute without a name");
  }
  const std::string dot = dot_text(graph);
  check(dot.rfind("digraph network {\n", 0) == 0 && dot.size() >= 2 &&
            dot.compare(dot.size() - 2, 2, "}\n") == 0,
        "DOT text that is not one digraph");
  check(dot_lines(dot) == 2 + graph.attributes.size() + n + graph.edges.size(),
        "DOT text with another number of statements");
  return 0;
}
