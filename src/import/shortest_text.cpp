// The shortest decimal text of a binary64 value, for every value the importer computes.

#include "import/shortest_text.h"

#include <charconv>

namespace lf::importer {

std::string shortest_text(double value) {
  if (value == 0)  // also -0: "-0" would read back as 0 anyway, and looks like a fault
    return "0";
  // to_chars without a format gives the shortest text that round-trips, fixed or scientific,
  // whichever is shorter.
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

}  // namespace lf::importer
