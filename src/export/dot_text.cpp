// The diagram as DOT text: the graph's attributes, then its nodes and its edges, one statement
// a line, every node name and value a quoted string.

#include "export/dot_text.h"

#include <string>
#include <utility>
#include <vector>

namespace lf::exporter {

namespace {

// A DOT string: quoted, with its quotes, backslashes and line ends escaped.
std::string dot_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string dot_attributes(const std::vector<std::pair<std::string, std::string>>& attributes) {
  std::string out;
  for (const auto& [name, value] : attributes)
    out += (out.empty() ? " [" : ", ") + name + "=" + dot_string(value);
  return out.empty() ? out : out + "]";
}

}  // namespace

std::string dot_text(const PictureGraph& graph) {
  std::string out = "digraph network {\n";
  for (const auto& [name, value] : graph.attributes)
    out += "  " + name + "=" + dot_string(value) + ";\n";
  for (const GraphObject& node : graph.nodes)
    out += "  " + dot_string(node.name) + dot_attributes(node.attributes) + ";\n";
  for (const GraphObject& edge : graph.edges) {
    std::vector<std::pair<std::string, std::string>> attributes = {{"key", edge.name}};
    attributes.insert(attributes.end(), edge.attributes.begin(), edge.attributes.end());
    out += "  " + dot_string(graph.nodes[edge.tail].name) + " -> " +
           dot_string(graph.nodes[edge.head].name) + dot_attributes(attributes) + ";\n";
  }
  return out + "}\n";
}

}  // namespace lf::exporter
