// The report of a malformed template, kept out of line: the parser in template.h is constexpr,
// and a call to this function is what stops a constant evaluation that meets a defect.
#include "report/template.h"

#include <string>

#include "report/defect.h"

namespace lf {

namespace template_detail {

void malformed(std::string_view text, std::size_t position, const char* what) {
  printing_defect("report template \"" + std::string(text) + "\": " + what + " at character " +
                  std::to_string(position + 1));
}

}  // namespace template_detail

}  // namespace lf
