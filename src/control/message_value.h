#pragma once
// A float widened to double for a message's %E or %e.

#include <bit>
#include <cmath>
#include <cstdint>

namespace lf {

/// `value` as a double, a NaN with its own sign: some hardware's conversion (riscv64's) gives the
/// one positive NaN for every NaN, so a NaN is built from the float's bits instead.
inline double widened_for_message(float value) {
  if (!std::isnan(value))
    return static_cast<double>(value);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  // Sign, the all-ones exponent, and the float's 23 fraction bits at the top of the double's 52.
  const std::uint64_t sign = static_cast<std::uint64_t>(bits >> 31) << 63;
  const std::uint64_t fraction = static_cast<std::uint64_t>(bits & 0x7fffffu) << 29;
  return std::bit_cast<double>(sign | 0x7ff0000000000000u | fraction);
}

}  // namespace lf
