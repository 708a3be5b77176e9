#pragma once
// The diagram laid out by Graphviz's dot, where the build has Graphviz (loaded when first used,
// export/graphviz.h); the WebAssembly build has none and lays out nothing.

#include <string>

#include "export/export_status.h"
#include "export/picture_graph.h"

namespace lf::exporter {

/// The SVG that Graphviz renders of `graph` laid out by dot. A failure when Graphviz is missing
/// (kExportCannotHere, naming what to install) or cannot lay it out.
Result<std::string, Failure> lay_out(const PictureGraph& graph);

}  // namespace lf::exporter
