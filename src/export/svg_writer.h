#pragma once
// The solved network as a picture: a one-line diagram laid out by Graphviz (buses coloured by
// |V| against the limits 0.95 and 1.05 pu, the slack and regulated buses drawn apart, lines
// labelled with their flow, an arrow in the direction of active power, wider with more flow),
// the sweeps and losses in a caption, and the voltage profile beside it.

#include <optional>
#include <string>

#include "export/solution.h"

namespace lf::exporter {

/// The SVG document, or nothing with `error` set when Graphviz fails.
std::optional<std::string> write_svg(const Solution& solution, std::string& error);

}  // namespace lf::exporter
