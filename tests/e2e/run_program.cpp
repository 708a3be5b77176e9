// What the runner's platform bodies share: files read and written whole, and the masks of the
// texts that move with every edit.

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "e2e/run_program.h"

namespace lf::e2e {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

// Through the platform's shell_program: on Windows, which has no /bin/sh, the tests that use
// this are POSIX's alone.
RunOptions shell_script(const ScratchDir& scratch, const std::string& script,
                        const fs::path& program) {
  RunOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script, shell_program(scratch, program).string()};
  return options;
}

std::string mask_locus_lines(std::string_view text) {
  static constexpr std::string_view kHead = "At line ";
  static constexpr std::string_view kTail = " of file";
  std::string masked;
  std::size_t from = 0;
  for (std::size_t at = text.find(kHead); at != std::string_view::npos;
       at = text.find(kHead, from)) {
    std::size_t digits = at + kHead.size();
    std::size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
      ++end;
    masked.append(text.substr(from, digits - from));
    if (end > digits && text.substr(end, kTail.size()) == kTail) {
      masked.push_back('#');
    } else {
      masked.append(text.substr(digits, end - digits));
    }
    from = end;
  }
  masked.append(text.substr(from));
  return masked;
}

std::string data_failure(std::string_view file, std::string_view reason) {
  std::string text = "At line # of file lei.cpp (unit = 1, file = '";
  text.append(file);
  text += "')\nFatal run-time error: ";
  text.append(reason);
  text += '\n';
  return text;
}

}  // namespace lf::e2e
