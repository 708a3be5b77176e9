#pragma once

namespace lf {

/// The run driver: sets up the process, then banner, lei, ynodo, gauss, poten and the final
/// pause. Never returns: the run ends at the stop, at a refused pause or at a failure report.
[[noreturn]] void real_main();

}  // namespace lf
