#pragma once
// The solved network as a picture: a one-line diagram laid out by Graphviz (buses coloured by
// |V| against the limits 0.95 and 1.05 pu, the slack and regulated buses drawn apart, lines
// labelled with their flow, an arrow in the direction of active power, wider with more flow),
// the sweeps and losses in a caption, and the voltage profile beside it.

#include <string>
#include <string_view>

#include "export/export_status.h"
#include "export/solution.h"

namespace lf::exporter {

/// The SVG document; a failure when Graphviz is missing (kExportCannotHere) or fails.
Result<std::string, Failure> write_svg(const Solution& solution);

/// The same document around a diagram laid out elsewhere: `diagram` is the SVG that Graphviz's
/// dot made of dot_text(picture_graph(solution)) (export/dot_text.h), in the page's Graphviz or
/// by `dot -Tsvg` after a restyle. A failure when diagram_root() refuses it
/// (export/diagram_input.h), or when its root does not open as Graphviz writes it
/// (kExportBadInput).
Result<std::string, Failure> compose_svg(const Solution& solution, std::string_view diagram);

}  // namespace lf::exporter
