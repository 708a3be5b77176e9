#pragma once

namespace lf {

/// Fixes the floating-point environment for the whole run: round to nearest (ties to even),
/// every exception masked (a zero divisor gives an infinity, an invalid operation a quiet NaN),
/// and the x87 unit at its 64-bit significand. Called once, before the run starts. False when the
/// environment refused to be set so.
[[nodiscard]] bool fix_floating_point_environment();

}  // namespace lf
