// The layout through Graphviz's library: the graph handed over as it was built, every attribute
// in its order, so that the layout is the one `dot` makes of the same graph's DOT text.

#include "export/layout.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/graphviz.h"

namespace lf::exporter {

namespace {

// Owns the Graphviz context and graph for one layout.
class Layout {
 public:
  explicit Layout(const Graphviz& gv) : gv_(gv), gvc_(gv.gvContext()) {}
  // Frees in dependency order: the layout needs both context and graph, so it goes first, then the
  // graph, and the context last. The layout is freed only if gvLayout succeeded.
  ~Layout() {
    if (graph_) {
      if (laid_out_)
        gv_.gvFreeLayout(gvc_, graph_);
      gv_.agclose(graph_);
    }
    gv_.gvFreeContext(gvc_);
  }
  // A copy would free the same context and graph a second time.
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  Agraph_t* graph() {
    if (!graph_)
      graph_ = gv_.agopen(const_cast<char*>("network"), gv_.directed, nullptr);
    return graph_;
  }
  Agnode_t* node(const std::string& name) {
    return gv_.agnode(graph(), const_cast<char*>(name.c_str()), 1);
  }
  // The name is the edge's key: two lines between the same pair of buses stay two edges because
  // "line1" and "line2" differ.
  Agedge_t* edge(Agnode_t* tail, Agnode_t* head, const std::string& name) {
    return gv_.agedge(graph(), tail, head, const_cast<char*>(name.c_str()), 1);
  }
  // agsafeset declares an attribute not yet known with the default "", so an attribute that only
  // some nodes carry, such as "peripheries", can be set without declaring it beforehand.
  void set(void* object, const char* name, const std::string& value) {
    gv_.agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.c_str()),
                  const_cast<char*>(""));
  }

  // The laid-out graph as SVG, or nothing.
  std::optional<std::string> render(const char* engine) {
    if (gv_.gvLayout(gvc_, graph_, engine) != 0)
      return std::nullopt;
    // Set before rendering, so that the destructor also frees the layout when rendering fails.
    laid_out_ = true;
    char* data = nullptr;
    unsigned int size = 0;
    if (gv_.gvRenderData(gvc_, graph_, "svg", &data, &size) != 0 || !data)
      return std::nullopt;
    // Copied by its size while Graphviz's buffer still exists; the buffer is released on the next
    // line.
    std::string svg(data, size);
    gv_.gvFreeRenderData(data);
    return svg;
  }

 private:
  const Graphviz& gv_;
  GVC_t* gvc_;
  Agraph_t* graph_ = nullptr;
  bool laid_out_ = false;
};

}  // namespace

Result<std::string, Failure> lay_out(const PictureGraph& graph) {
  const Result<const Graphviz*, Failure> gv = load_graphviz();
  // Passes on the loader's status: kExportCannotHere when a library cannot be opened,
  // kExportBadInput when a function is not found.
  if (!gv.ok())
    return gv.fault();
  Layout layout(*gv.value());
  Agraph_t* g = layout.graph();
  for (const auto& [name, value] : graph.attributes)
    layout.set(g, name.c_str(), value);
  // In the order of graph.nodes, because an edge's tail and head are indices into that list.
  std::vector<Agnode_t*> nodes;
  for (const GraphObject& node : graph.nodes) {
    Agnode_t* made = layout.node(node.name);
    for (const auto& [name, value] : node.attributes)
      layout.set(made, name.c_str(), value);
    nodes.push_back(made);
  }
  for (const GraphObject& edge : graph.edges) {
    Agedge_t* made = layout.edge(nodes[edge.tail], nodes[edge.head], edge.name);
    for (const auto& [name, value] : edge.attributes)
      layout.set(made, name.c_str(), value);
  }
  std::optional<std::string> diagram = layout.render("dot");
  if (!diagram)
    return Failure{
        {0, "cannot lay out the picture: Graphviz could not lay out or render the network"}};
  return std::move(*diagram);
}

}  // namespace lf::exporter
