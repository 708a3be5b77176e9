// A build without Graphviz (WebAssembly): the picture's layout comes from elsewhere, given to
// loadflow-export with --diagram.

#include "export/layout.h"

namespace lf::exporter {

Result<std::string, Failure> lay_out(const PictureGraph&) {
  return Failure{{0,
                  "this build has no Graphviz: lay out the --format dot text elsewhere and give "
                  "its SVG with --diagram"},
                 kExportCannotHere};
}

}  // namespace lf::exporter
