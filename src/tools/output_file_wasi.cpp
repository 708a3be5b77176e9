// The -o writer of the WebAssembly build. Its system interface has no permission bits, owners,
// extended attributes or signals, so the guarantees of the POSIX writer could not all be kept:
// the tools there write standard output only, which is all the page asks of them.

#include <unistd.h>

#include <cstring>
#include <string>

#include "files/posix_file.h"
#include "tools/output_file.h"
#include "tools/shown.h"

namespace lf {

OutputWrite write_output_file(const std::string& path, std::string_view text,
                              const std::vector<InputFile>&) {
  if (path != "-")
    return {
        "cannot write " + shown(path) + ": this build writes standard output only (-o - or no -o)",
        std::nullopt};
  if (const int error = write_all(STDOUT_FILENO, text.data(), text.size()))
    return {std::string("cannot write standard output: ") + std::strerror(error), std::nullopt};
  return {};
}

void remove_temporary_output() {}  // there is none

}  // namespace lf
