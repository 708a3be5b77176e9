// The one escaping of outside text in messages, shared by both companion tools.

#include "files/shown.h"

#include <cstdio>

namespace lf {

std::string shown(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f)
    return std::string(1, c);
  char hex[8];
  static_cast<void>(std::snprintf(hex, sizeof hex, "\\x%02X", u));  // always 4 bytes
  return hex;
}

std::string shown(std::string_view text, std::size_t limit) {
  std::string out;
  for (const char c : text) {
    const std::string one = shown(c);
    if (out.size() + one.size() > limit)
      return out + "...";
    out += one;
  }
  return out;
}

}  // namespace lf
