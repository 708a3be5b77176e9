#pragma once
// The voltage profile beside the diagram: |V| of every bus against the two limits, with the
// legend of the diagram's colours and marks below it.

#include <string>

#include "export/solution.h"

namespace lf::exporter {

/// The chart as an SVG group, and the room it takes in points.
struct ProfileChart {
  std::string svg;
  double width = 0, height = 0;
};

/// The chart with its top left corner at (x, y) of the document.
ProfileChart profile_chart(const Solution& solution, double x, double y);

}  // namespace lf::exporter
