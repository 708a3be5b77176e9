#pragma once
// The Graphviz C library, loaded when a picture is drawn and not before: a JSON or CSV export
// costs little more than the start of a process, and mapping Graphviz's nine shared libraries
// at every start would double that. The libraries are the ones pkg-config found at build time,
// by their shared-object names.

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <string>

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

/// The library, loaded on the first call; nullptr with `error` set when it cannot be, and
/// `missing` set when its libraries are not on the system at all (Graphviz is recommended by the
/// package, not required).
const Graphviz* load_graphviz(std::string& error, bool& missing);

/// The Debian package that brings the libraries, for the message that asks for it.
const char* graphviz_package();

}  // namespace lf::exporter
