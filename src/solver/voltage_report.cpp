#include "solver/voltage_report.h"

namespace lf {

void print_voltages(integer, integer) {}

}  // namespace lf
