#pragma once
// Text from outside the program (a file's bytes, a file name) as a message shows it: nothing
// that could move the cursor or ring the terminal reaches it, and nothing of unbounded length.

#include <cstddef>
#include <string>
#include <string_view>

namespace lf {

/// The longest text a message quotes before cutting it.
inline constexpr std::size_t kShownLimit = 80;

/// A byte for a message: printable ASCII as itself, anything else as \xNN.
[[nodiscard]] std::string shown(char c);

/// A text for a message, every byte as shown(char) gives it, at most `limit` characters: a
/// longer one is cut before the byte that would pass the limit and ends in "...".
[[nodiscard]] std::string shown(std::string_view text, std::size_t limit = kShownLimit);

/// A name or construct quoted as it stands, UTF-8 and all: whole up to kShownLimit bytes, else
/// cut before a UTF-8 sequence that would pass it, and "...".
[[nodiscard]] std::string clipped(std::string_view text);

}  // namespace lf
