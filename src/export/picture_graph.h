#pragma once
// The diagram as a graph, before any layout: what the picture hands Graphviz, as calls of its
// library or as DOT text (export/dot_text.h).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace lf::exporter {

struct Solution;

/// A node or an edge of the diagram: its name, the attributes set on it in their order, and
/// for an edge the nodes it joins (indices into PictureGraph::nodes).
struct GraphObject {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::size_t tail = 0, head = 0;
};

/// The diagram as it is handed to Graphviz before the layout: the graph's attributes, one
/// node per bus and one edge per line, in the order they are made.
struct PictureGraph {
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<GraphObject> nodes, edges;
};

/// The diagram of a whole report (a voltage per bus, a flow row per line, line ends among the
/// buses, as the report reader gives it): each bus a node labelled with its |V| and angle and
/// coloured by |V|, each line an edge labelled with what enters it, ranked away from the slack
/// bus.
PictureGraph picture_graph(const Solution& solution);

}  // namespace lf::exporter
