#include "input/lei.h"

#include "driver/pause.h"
#include "input/echo.h"

namespace lf {

void lei(integer& n, real& tol, integer& icom) {
  (void)tol;
  (void)icom;
  print_line_table();
  print_bus_table(n);
  pause_point();
}

}  // namespace lf
