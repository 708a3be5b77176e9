#include "flows/poten.h"

namespace lf {

void poten() {}

}  // namespace lf
