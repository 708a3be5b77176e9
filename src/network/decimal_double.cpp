#include "network/decimal_double.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "network/nearest_binary.h"

namespace lf {

namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// The end of the digits from `at`.
std::size_t digits_from(std::string_view t, std::size_t at) {
  while (at < t.size() && digit(t[at]))
    ++at;
  return at;
}

bool decimal_form(std::string_view t) {
  std::size_t at = !t.empty() && t[0] == '-' ? 1 : 0;
  const std::size_t whole = digits_from(t, at);
  bool any = whole > at;
  at = whole;
  if (at < t.size() && t[at] == '.') {
    const std::size_t fraction = digits_from(t, at + 1);
    any = any || fraction > at + 1;
    at = fraction;
  }
  if (!any)
    return false;
  if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
    ++at;
    if (at < t.size() && (t[at] == '+' || t[at] == '-'))
      ++at;
    const std::size_t exponent = digits_from(t, at);
    if (exponent == at)
      return false;
    at = exponent;
  }
  return at == t.size();
}

}  // namespace

std::optional<double> decimal_double(std::string_view text) {
  if (!decimal_form(text))
    return std::nullopt;
  double value = 0;
  if (read_nearest(text.data(), text.data() + text.size(), value) == std::errc())
    return value;
  // Out of range: strtod gives the infinity or the zero, with its sign.
  return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace lf
