// SVG elements and their attributes written as text.

#include "export/svg_markup.h"

#include "export/fixed_text.h"

namespace lf::exporter {

std::string pt(double value) {
  return fixed(value, 1);
}

// The leading space lets the result follow a tag name directly. Values go in as given, so text
// with markup characters has to pass through escape first.
std::string attributes(std::initializer_list<Attribute> list) {
  std::string out;
  for (const Attribute& a : list)
    out.append(" ").append(a.name).append("=\"").append(a.value).append("\"");
  return out;
}

std::string element(std::string_view name, std::initializer_list<Attribute> list,
                    std::optional<std::string_view> content) {
  // Appended piece by piece: g++ 12 takes "<" + std::string(name) for an overlapping copy.
  std::string out = "<";
  out.append(name).append(attributes(list));
  // Missing content gives a self-closing tag, an empty string an opening and closing pair. Content
  // is not escaped, so it can hold nested elements.
  if (!content)
    return out.append("/>");
  return out.append(">").append(*content).append("</").append(name).append(">");
}

std::string escape(const std::string& text) {
  std::string out;
  // A single pass over the input, so the ampersand of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

}  // namespace lf::exporter
