#include "solver/fq.h"

namespace lf {

void fq(integer&, integer&, const Array1<Complex, kMaxBus>&) {}

}  // namespace lf
