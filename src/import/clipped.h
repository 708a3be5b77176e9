#pragma once
// A name or construct of the input as a message quotes it: a hostile input's name of megabytes
// makes a line of a message, not megabytes on standard error.

#include <cstddef>
#include <string>
#include <string_view>

namespace lf::importer {

/// Characters of a quoted text that a message keeps before it cuts the rest.
inline constexpr std::size_t kQuotedLength = 80;

/// `text` whole up to kQuotedLength characters, else its first ones and "...".
std::string clipped(std::string_view text);

}  // namespace lf::importer
