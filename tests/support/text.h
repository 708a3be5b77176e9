#pragma once
// The program's text as the tests spell it: runs of blanks, CR LF line ends, the banner, the
// pause dialogue.

#include <cstddef>
#include <string>
#include <vector>

namespace lf::test {

inline std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

/// The text of a pause point on standard error, and the operator's answers that pass all four.
inline const std::string kPausePrompt =
    "PAUSE\nTo resume execution, type go.  Other input will terminate the job.\n";
inline const std::string kFourGo = "go\ngo\ngo\ngo\n";

/// The bytes of `lines`, each followed by CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines)
    bytes += line + "\r\n";
  return bytes;
}

/// The banner that opens both channels. Text columns: 23, 17, 17, 20, 23, 20 (hyphens 20-45),
/// none, 25, 25 (asterisks 25-40).
inline std::string banner_bytes() {
  return crlf_lines({
      blanks(22) + "Marvolen",
      blanks(16) + "Quessadan",
      blanks(16) + "F l u j o s  de  P o t e n c i a",
      blanks(19) + "@ Metodo iterativo de Gauss",
      blanks(22) + "Ostrevik",
      blanks(19) + std::string(26, '-'),
      "",
      blanks(24) + "DATOS DE LA RED",
      blanks(24) + std::string(16, '*'),
  });
}

}  // namespace lf::test
