#pragma once
// The Graphviz C library, loaded when a picture is drawn and not before: a JSON or CSV export
// costs little more than the start of a process, and mapping Graphviz's nine shared libraries
// at every start would double that. The libraries are the ones pkg-config found at build time,
// by their shared-object names.

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include "export/export_status.h"

namespace lf::exporter {

/// The Graphviz functions the picture uses.
struct Graphviz {
  decltype(&::gvContext) gvContext;
  decltype(&::gvFreeContext) gvFreeContext;
  decltype(&::gvLayout) gvLayout;
  decltype(&::gvFreeLayout) gvFreeLayout;
  decltype(&::gvRenderData) gvRenderData;
  decltype(&::gvFreeRenderData) gvFreeRenderData;
  decltype(&::agopen) agopen;
  decltype(&::agclose) agclose;
  decltype(&::agnode) agnode;
  decltype(&::agedge) agedge;
  decltype(&::agsafeset) agsafeset;
  Agdesc_t directed;  ///< the graph kind Agdirected
};

/// The library, loaded on the first call. When its libraries are not on the system at all
/// (Graphviz is recommended by the package, not required) the failure asks for the Debian
/// package that brings them, with kExportCannotHere; a library without a function the picture
/// uses fails with kExportBadInput.
Result<const Graphviz*, Failure> load_graphviz();

}  // namespace lf::exporter
