#include "network/decimal_double.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "network/nearest_binary.h"

namespace lf {

std::optional<double> decimal_double(std::string_view text) {
  const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  const DecimalScan n = scan_decimal(text.substr(sign));
  if (n.length == 0 || n.malformed || sign + n.length != text.size())
    return std::nullopt;
  return nearest_double(text);
}

double nearest_double(std::string_view text) {
  double value = 0;
  if (read_nearest(text.data(), text.data() + text.size(), value) == std::errc())
    return value;
  // Out of range: strtod gives the infinity or the zero, with its sign.
  return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace lf
