#include "solver/gauss.h"

#include "driver/pause.h"

namespace lf {

void gauss(integer&, real&, integer&) { pause_point(); }

}  // namespace lf
