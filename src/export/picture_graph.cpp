// The diagram's graph: a node per bus, coloured and shaped by the bus, and an edge per line,
// hung from the slack bus and pointing where its active power goes.

#include "export/picture_graph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "export/fixed_text.h"
#include "export/picture_colours.h"
#include "export/solution.h"

namespace lf::exporter {

namespace {

// The breadth-first depth of every bus from the slack bus (the first bus of type 0, else bus
// 1): dot hangs the tree of a radial feeder from it.
std::vector<int> depths(const Report& r) {
  const std::size_t n = r.buses.size();
  std::size_t root = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (r.buses[i].type && *r.buses[i].type == 0) {
      root = i;
      break;
    }
  }
  // Each bus's neighbours once, so that a report of thousands of lines is not scanned whole
  // for every bus.
  std::vector<std::vector<std::size_t>> neighbours(n);
  for (const EchoLine& l : r.lines) {
    const std::size_t a = static_cast<std::size_t>(l.from - 1),
                      b = static_cast<std::size_t>(l.to - 1);
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  }
  std::vector<int> depth(n, -1);
  std::deque<std::size_t> queue = {root};
  depth[root] = 0;
  while (!queue.empty()) {
    const std::size_t at = queue.front();
    queue.pop_front();
    for (const std::size_t other : neighbours[at]) {
      if (depth[other] < 0) {
        depth[other] = depth[at] + 1;
        queue.push_back(other);
      }
    }
  }
  return depth;
}

// Whether the data give the bus any generation.
bool generates(const EchoBus& bus) {
  for (const Value& v : {bus.pg, bus.qg}) {
    if (v && *v != 0)
      return true;
  }
  return false;
}

// A bus's node: its name, |V| and angle, coloured by |V|, shaped by its kind.
GraphObject bus_node(const Solution& s, std::size_t i) {
  const EchoBus& bus = s.report.buses[i];
  const Voltage& v = s.report.voltages[i];
  const std::string name = std::to_string(bus_name(s, bus.number));
  GraphObject node;
  node.name = "bus" + std::to_string(i + 1);
  const Rgb fill = voltage_colour(v.vm);
  const std::string kind = bus_kind(bus.type);
  node.attributes = {
      {"label", "bus " + name + "\n" + value_text(v.vm, kMagnitudeDecimals, " pu") + "\n" +
                    value_text(v.va, kAngleDecimals, "\xc2\xb0")},
      {"fontname", "Helvetica"},
      {"fontsize", "11"},
      {"fillcolor", hex(fill)},
      {"fontcolor", text_colour_on(fill)},
      {"tooltip", kind + " bus " + name},
  };
  node.attributes.emplace_back("shape", kind == "load" ? "ellipse" : "box");
  // A double outline for a bus that generates: the slack bus, and any with generation in its
  // data, a load bus among them.
  if (kind == "slack" || generates(bus))
    node.attributes.emplace_back("peripheries", "2");
  node.attributes.emplace_back("style", kind == "regulated" ? "rounded,filled" : "filled");
  if (kind != "load")
    node.attributes.emplace_back("penwidth", "1.5");
  return node;
}

// Line i's edge, away from the slack bus (so that dot ranks the buses by their distance from
// it), its arrow where the active power goes and its width growing with |P| up to `max_p`.
GraphObject line_edge(const Report& r, std::size_t i, const std::vector<int>& depth, double max_p) {
  const EchoLine& l = r.lines[i];
  const Flow& f = r.flows[i];
  const std::size_t a = static_cast<std::size_t>(l.from - 1),
                    b = static_cast<std::size_t>(l.to - 1);
  const bool outward = depth[a] <= depth[b];
  GraphObject edge;
  edge.tail = outward ? a : b;
  edge.head = outward ? b : a;
  edge.name = "line" + std::to_string(i + 1);
  // The end where active power enters the line, and what enters there; told by the other end
  // when this one is missing.
  const bool from_sends = f.p_from ? !(*f.p_from < 0) : !(f.p_to && *f.p_to > 0);
  const Value& p = from_sends ? f.p_from : f.p_to;
  const Value& q = from_sends ? f.q_from : f.q_to;
  const double width =
      1.0 + (max_p > 0 && p && std::isfinite(*p) ? 5.0 * std::abs(*p) / max_p : 0.0);
  // dot sets a label beside its edge as if the edge were a hairline: blanks around the text,
  // more the wider the line, keep it clear of the shaft.
  const std::string pad(static_cast<std::size_t>(2 + std::lround(width / 2)), ' ');
  const std::string label =
      pad + value_text(p, 2, " MW") + pad + "\n" + pad + value_text(q, 2, " Mvar") + pad;
  edge.attributes = {
      {"label", label},
      {"fontname", "Helvetica"},
      {"fontsize", "9"},
      {"dir", from_sends == outward ? "forward" : "back"},
      {"penwidth", fixed(width, 2)},
      {"arrowsize", fixed(0.6 + 0.1 * width, 2)},
      {"color", "#404040"},
      {"tooltip", "line " + std::to_string(i + 1)},
  };
  if (depth[a] == depth[b])
    edge.attributes.emplace_back("constraint", "false");
  return edge;
}

// The largest |P| at either end of any line.
double largest_flow(const Report& r) {
  double max_p = 0;
  for (const Flow& f : r.flows) {
    for (const Value& p : {f.p_from, f.p_to}) {
      if (p && std::isfinite(*p))
        max_p = std::max(max_p, std::abs(*p));
    }
  }
  return max_p;
}

}  // namespace

PictureGraph picture_graph(const Solution& s) {
  const Report& r = s.report;
  const std::vector<int> depth = depths(r);
  bool tree = r.lines.size() + 1 == r.buses.size();
  for (const int d : depth)
    tree = tree && d >= 0;

  PictureGraph graph;
  graph.attributes = {{"rankdir", "TB"},
                      {"nodesep", "0.5"},
                      {"ranksep", tree ? "0.7" : "0.9"},
                      {"fontname", "Helvetica"},
                      {"bgcolor", "transparent"}};
  for (std::size_t i = 0; i < r.buses.size(); ++i)
    graph.nodes.push_back(bus_node(s, i));
  const double max_p = largest_flow(r);
  for (std::size_t i = 0; i < r.lines.size(); ++i)
    graph.edges.push_back(line_edge(r, i, depth, max_p));
  return graph;
}

}  // namespace lf::exporter
