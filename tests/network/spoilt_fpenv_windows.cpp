// The C run-time has no feenableexcept, and its _controlfp leaves the precision alone on x64:
// the units' own words are set by the instructions.

#include <cfenv>

#include "network/spoilt_fpenv.h"

namespace lf::test {

void spoil_environment() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_UPWARD);
  // SSE: division by zero (0x200), invalid (0x80) and overflow (0x400) unmasked.
  std::uint32_t mxcsr = 0;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  mxcsr &= ~std::uint32_t{0x680};
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
  // x87: the same three unmasked (0x4, 0x1, 0x8), precision 24 bits (0x300 clear).
  std::uint16_t cw = static_cast<std::uint16_t>(x87_control_word() & ~0x030D);
  asm volatile("fldcw %0" : : "m"(cw));
}

std::uint16_t x87_control_word() {
  std::uint16_t cw = 0;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

}  // namespace lf::test
