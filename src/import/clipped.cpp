#include "import/clipped.h"

namespace lf::importer {

std::string clipped(std::string_view text) {
  if (text.size() <= kQuotedLength)
    return std::string(text);
  // Never inside a UTF-8 sequence: back to the byte that starts one.
  std::size_t cut = kQuotedLength;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace lf::importer
