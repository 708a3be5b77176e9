#pragma once

#include "network/numeric.h"

namespace lf {

/// Builds the bus admittance matrix ybus from the line data, copies its parts into yr and yi,
/// prints them on both channels and halts at pause point 2.
void ynodo(integer& nm);

}  // namespace lf
