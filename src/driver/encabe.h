#pragma once

namespace lf {

/// Prints the banner on the console channel, then on the results channel.
void encabe();

}  // namespace lf
