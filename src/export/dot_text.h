#pragma once
// The diagram's graph as DOT text (`--format dot`): what `dot` would be given to lay it out by
// hand.

#include <string>

#include "export/picture_graph.h"

namespace lf::exporter {

/// `digraph network {`, a line per graph attribute, per node and per edge (the edge's name first,
/// as its `key`), then `}`; node names and values quoted, with \" for a quote, \\ for a
/// backslash and \n for a line end.
std::string dot_text(const PictureGraph& graph);

}  // namespace lf::exporter
