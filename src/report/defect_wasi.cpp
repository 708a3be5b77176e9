// WebAssembly's C++ library here has no exceptions: the defect is told as an uncaught exception
// would tell it.

#include "report/defect.h"

#include <cstdio>
#include <cstdlib>

namespace lf {

void printing_defect(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

}  // namespace lf
