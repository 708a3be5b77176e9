// What the platforms' descriptor plumbing shares: the reason texts of a failed open.

#include "files/posix_file.h"

#include <cerrno>
#include <cstring>

namespace lf {

std::string open_failure_reason(int error_number, std::string_view name, bool name_missing_file) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted.append(1, '\'').append(name).append(1, '\'');
  switch (error_number) {
  case EACCES:
    return "Permission denied trying to open file " + quoted;
  case EISDIR:
    return quoted + " is a directory";
  case ENOENT:
    if (name_missing_file)
      return "File " + quoted + " does not exist";
    break;
  default:
    break;
  }
  return std::strerror(error_number);
}

}  // namespace lf
