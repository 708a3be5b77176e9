#pragma once
// The solved network as a picture: a one-line diagram laid out by Graphviz (buses coloured by
// |V| against the limits 0.95 and 1.05 pu, the slack and regulated buses drawn apart, lines
// labelled with their flow, an arrow in the direction of active power, wider with more flow),
// the sweeps and losses in a caption, and the voltage profile beside it.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "export/export_status.h"
#include "export/solution.h"

namespace lf::exporter {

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
/// buses, as the report reader gives it).
PictureGraph picture_graph(const Solution& solution);

/// The diagram as DOT text (`--format dot`): what `dot` would be given to lay it out by hand.
std::string dot_text(const PictureGraph& graph);

/// The SVG document; a failure when Graphviz is missing (kExportCannotHere) or fails.
Result<std::string, Failure> write_svg(const Solution& solution);

}  // namespace lf::exporter
