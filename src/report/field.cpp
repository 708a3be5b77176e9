#include "report/field.h"

namespace lf {

std::string integer_field(integer value, int w) { (void)value; return std::string(static_cast<std::size_t>(w), '?'); }
std::string decimal_field(real value, int w, int d) { (void)value; (void)d; return std::string(static_cast<std::size_t>(w), '?'); }

}  // namespace lf
