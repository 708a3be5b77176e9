#include "report/defect.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace lf {

void printing_defect(const std::string& what) {
#if defined(__cpp_exceptions)
  throw std::logic_error(what);
#else
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
#endif
}

}  // namespace lf
