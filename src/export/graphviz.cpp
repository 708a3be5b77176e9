// Graphviz found at run time: its two libraries opened by their shared-object names and every
// function the picture uses looked up once, the outcome kept for the rest of the process.

#include "export/graphviz.h"

#include <dlfcn.h>

#include <string>

namespace lf::exporter {

namespace {

// Both libraries global, so that the layout and render plugins that libgvc loads find them.
void* open_library(const char* name, std::string& error) {
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_GLOBAL);
  if (!handle)
    error = ::dlerror();
  return handle;
}

template <typename F>
bool find(void* library, const char* name, F& function, std::string& error) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  if (!function)
    error = std::string("Graphviz has no ") + name;
  return function != nullptr;
}

bool load(Graphviz& gv, std::string& error, bool& missing) {
  void* cgraph = open_library(LOADFLOW_CGRAPH_LIBRARY, error);
  void* gvc = cgraph ? open_library(LOADFLOW_GVC_LIBRARY, error) : nullptr;
  if (!gvc) {
    missing = true;
    return false;
  }
  const auto* directed = static_cast<const Agdesc_t*>(::dlsym(cgraph, "Agdirected"));
  if (!directed) {
    error = "Graphviz has no Agdirected";
    return false;
  }
  gv.directed = *directed;
  return find(gvc, "gvContext", gv.gvContext, error) &&
         find(gvc, "gvFreeContext", gv.gvFreeContext, error) &&
         find(gvc, "gvLayout", gv.gvLayout, error) &&
         find(gvc, "gvFreeLayout", gv.gvFreeLayout, error) &&
         find(gvc, "gvRenderData", gv.gvRenderData, error) &&
         find(gvc, "gvFreeRenderData", gv.gvFreeRenderData, error) &&
         find(cgraph, "agopen", gv.agopen, error) && find(cgraph, "agclose", gv.agclose, error) &&
         find(cgraph, "agnode", gv.agnode, error) && find(cgraph, "agedge", gv.agedge, error) &&
         find(cgraph, "agsafeset", gv.agsafeset, error);
}

}  // namespace

Result<const Graphviz*, Failure> load_graphviz() {
  static Graphviz gv{};
  static std::string error;
  static bool missing = false;
  static const bool loaded = load(gv, error, missing);
  if (loaded)
    return &gv;
  if (missing)
    return Failure{{0, "the picture needs Graphviz: install the package " LOADFLOW_GVC_PACKAGE},
                   kExportCannotHere};
  return Failure{{0, "cannot lay out the picture: " + error}};
}

}  // namespace lf::exporter
