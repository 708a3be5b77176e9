#pragma once
// The diagram given with --diagram, as an XML parser reads it: the SVG document that Graphviz
// wrote, and nothing that could run in a viewer of the picture. Its root element is passed
// into the picture byte for byte, so that the picture is as well-formed as the diagram was.

#include <string_view>

#include "export/export_status.h"

namespace lf::exporter {

/// The root element of `svg`, from its "<svg" to the end of its "</svg>", a view of `svg`.
/// Refused (kExportBadInput, at the line of the fault when it has one) when `svg` is not
/// well-formed XML in UTF-8, when its root is not <svg>, or when it holds what a viewer would
/// run or what the picture could not carry: a <script> or <foreignObject> element, an event
/// attribute (onload, onclick, ...), a value that begins "javascript:", an entity declaration
/// or a reference to an entity that is not declared. The parser is expat, loaded on the first
/// call; where it is not installed, a failure with kExportCannotHere names its package. The
/// WebAssembly build, whose diagrams are the page's Graphviz's own output, has no parser: it
/// takes the document from its first "<svg" to its end.
Result<std::string_view, Failure> diagram_root(std::string_view svg);

}  // namespace lf::exporter
