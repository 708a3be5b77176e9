/*
 * Reports a printing defect by throwing, so callers' destructors run if it is caught.
 */
#include "report/defect.h"

#include <stdexcept>

namespace lf {

void printing_defect(const std::string& what) {
  throw std::logic_error(what);
}

}  // namespace lf
