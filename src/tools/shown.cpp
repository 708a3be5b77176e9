// The one escaping of outside text in messages, shared by both companion tools.

#include "tools/shown.h"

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

std::string clipped(std::string_view text) {
  if (text.size() <= kShownLimit)
    return std::string(text);
  std::size_t cut = kShownLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace lf
