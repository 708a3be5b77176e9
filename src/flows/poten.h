#pragma once

namespace lf {

/// Computes and prints, per line, the complex power entering it at both ends, then the total
/// transmission losses, on both channels.
void poten();

}  // namespace lf
