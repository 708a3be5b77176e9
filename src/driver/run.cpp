#include "driver/run.h"

#include "driver/encabe.h"
#include "control/pause.h"
#include "control/run_end.h"
#include "flows/poten.h"
#include "input/lei.h"
#include "network/fpenv.h"
#include "network/numeric.h"
#include "report/channel.h"
#include "solver/gauss.h"
#include "solver/ynodo.h"

namespace lf {

void real_main() {
  fix_floating_point_environment();
  install_memory_failure_handler();
  connect_console();
  // The rule that a negative zero prints with its minus sign is a constant of the field
  // renderer, so there is nothing to set here.
  open_channel(kResultsChannel, "dbarnode.res");
  encabe();

  integer n = 0;
  real tol = 0.0f;
  integer icom = 0;
  lei(n, tol, icom);
  ynodo(n);
  gauss(n, tol, icom);
  poten();
  pause_point();
  stop();
}

}  // namespace lf
