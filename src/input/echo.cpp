#include "input/echo.h"

namespace lf {

void print_line_table() {}
void print_bus_table(integer) {}

}  // namespace lf
