#pragma once
// The picture's own SVG markup, as the document writes it: elements one a line, attributes in
// the order given, every coordinate and length in points with one decimal.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace lf::exporter {

/// The font of the text the picture draws itself (Graphviz's diagram names its own).
inline constexpr const char* kFont = "Helvetica,Arial,sans-serif";

/// An SVG attribute: its name and its value as written.
struct Attribute {
  const char* name;
  std::string value;
};

/// A coordinate or a length in points, with one decimal: 206 -> "206.0".
std::string pt(double value);

/// ` name="value"` for each attribute, in order.
std::string attributes(std::initializer_list<Attribute> list);

/// <name attributes/>, or <name attributes>content</name>; `content` is markup already.
std::string element(std::string_view name, std::initializer_list<Attribute> list,
                    std::optional<std::string_view> content = std::nullopt);

/// `text` as XML character data or an attribute's value: & < > " written as entities.
std::string escape(const std::string& text);

/// The document's elements, one a line.
class SvgLines {
 public:
  void add(std::string_view markup) { text_.append(markup).append("\n"); }
  void add(std::string_view name, std::initializer_list<Attribute> list,
           std::optional<std::string_view> content = std::nullopt) {
    add(element(name, list, content));
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace lf::exporter
