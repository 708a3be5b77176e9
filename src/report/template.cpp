#include "report/template.h"

#include <stdexcept>
#include <string>

namespace lf {

namespace template_detail {

void malformed(std::string_view text, std::size_t position, const char* what) {
  throw std::logic_error("report template \"" + std::string(text) + "\": " + what +
                         " at character " + std::to_string(position + 1));
}

}  // namespace template_detail

void parse_at_run_time(std::string_view text, RunTimeTemplate& out) {
  const Template tree = parse_template(text);  // throws before anything changes
  out.text.assign(text);
  out.items.assign(template_detail::flat_size(tree.items) + 1, LayoutItem{});
  out.chars.assign(template_detail::literal_size(tree.items) + 1, '\0');
  template_detail::lay_out(tree, out.items.data(), out.chars.data(), out.layout);
  out.layout.text = out.text;
  out.layout.items = out.items.data();
  out.layout.chars = out.chars.data();
}

}  // namespace lf
