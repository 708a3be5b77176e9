#include "driver/run.h"

#include "control/pause.h"
#include "control/run_end.h"
#include "driver/encabe.h"
#include "files/posix_file.h"
#include "flows/poten.h"
#include "input/lei.h"
#include "network/fpenv.h"
#include "network/numeric.h"
#include "report/channel.h"
#include "solver/gauss.h"
#include "solver/ynodo.h"

namespace lf {

void real_main() {
  // A closed standard stream would be taken by the next file opened: the results or the data
  // file would then receive the console copy or the pause prompts.
  if (const int error = open_closed_standard_streams(); error != 0)
    end_without_standard_stream(error);
  // A write beyond the file-size limit then fails with EFBIG and ends the run like a full disk,
  // with a failure report, instead of killing the process without a word; a console on a
  // closed pipe drops the rest of the report, and the results file goes on.
  ignore_write_signals();
  // Every figure of the report depends on it: a run that cannot fix it does not start.
  if (!fix_floating_point_environment())
    end_without_floating_point_environment();
  install_memory_failure_handler();
  connect_console();
  // The rule that a negative zero prints with its minus sign is a constant of the field
  // renderer, so there is nothing to set here.
  open_results_channel("dbarnode.res", kDataFileName);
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
