#include "report/template.h"

#include <map>
#include <stdexcept>
#include <string>

#include "report/templates.h"

namespace lf {

// The program's own templates are checked when it is compiled.
static_assert(template_is_well_formed(templates::kBanner));
static_assert(template_is_well_formed(templates::kLineTableHeading));
static_assert(template_is_well_formed(templates::kLineTableRow));
static_assert(template_is_well_formed(templates::kBusTableHeading));
static_assert(template_is_well_formed(templates::kBusTableRow));
static_assert(template_is_well_formed(templates::kMatrixHeading));
static_assert(template_is_well_formed(templates::kMatrixRow));
static_assert(template_is_well_formed(templates::kVoltageHeading));
static_assert(template_is_well_formed(templates::kVoltageColumns));
static_assert(template_is_well_formed(templates::kVoltageRow));
static_assert(template_is_well_formed(templates::kFlowHeading));
static_assert(template_is_well_formed(templates::kFlowRow));
static_assert(template_is_well_formed(templates::kLossesRow));

namespace template_detail {

void malformed(std::string_view text, std::size_t position, const char* what) {
  throw std::logic_error("report template \"" + std::string(text) + "\": " + what +
                         " at character " + std::to_string(position + 1));
}

}  // namespace template_detail

const Template& cached_template(std::string_view text) {
  // Node-based, so a returned reference stays valid as templates are added.
  static std::map<std::string, Template, std::less<>> cache;
  const auto found = cache.find(text);
  if (found != cache.end())
    return found->second;
  Template parsed = parse_template(text);  // throws before anything is kept
  return cache.emplace(std::string(text), std::move(parsed)).first->second;
}

}  // namespace lf
