#include "solver/ynodo.h"

#include "driver/pause.h"

namespace lf {

void ynodo(integer&) { pause_point(); }

}  // namespace lf
