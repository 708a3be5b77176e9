// The diagram in the WebAssembly build, which has no XML parser and no library to load one
// from: its diagrams are the SVG that the page's Graphviz made of the exporter's own DOT text.

#include "export/diagram_input.h"

namespace lf::exporter {

Result<std::string_view, Failure> diagram_root(std::string_view svg) {
  const std::size_t start = svg.find("<svg");
  if (start == std::string_view::npos)
    return Failure{{0, "not an SVG document: it has no <svg> element"}};
  return svg.substr(start);
}

}  // namespace lf::exporter
