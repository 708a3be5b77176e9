// The Windows build has no Graphviz to load: the picture's layout is the user's, made from the
// --format dot text and given back with --diagram, or the page draws the whole picture.

#include "export/layout.h"

namespace lf::exporter {

Result<std::string, Failure> lay_out(const PictureGraph&) {
  return Failure{{0,
                  "this build has no Graphviz: lay out the --format dot text with Graphviz for "
                  "Windows (dot -Tsvg) and give its SVG with --diagram, or draw the picture in "
                  "the page"},
                 kExportCannotHere};
}

}  // namespace lf::exporter
