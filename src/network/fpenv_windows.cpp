// The float environment on Windows (x86-64, mingw-w64): long double is the x87 format there
// too. The C run-time's _controlfp ignores the precision control on x64, and its default
// environment need not unmask what a caller masked: both units' words are set by the
// instructions and read back.

#include <cfenv>
#include <cstdint>

#include "network/fpenv.h"

namespace lf {

namespace {

// Precision control 64 bits (0x300), rounding to nearest (bits 0xC00 clear), all six exceptions
// masked (0x3F).
constexpr std::uint16_t kControlBits = 0x0F3F;
constexpr std::uint16_t kControlWord = 0x033F;
// SSE: all six exceptions masked (0x1F80), rounding to nearest, no flush to zero (0x8000) and
// no denormals read as zero (0x40); the flags (0x3F) cleared.
constexpr std::uint32_t kMxcsrBits = 0xFFFF;
constexpr std::uint32_t kMxcsr = 0x1F80;

std::uint32_t sse_control_word() {
  std::uint32_t word = 0;
  asm volatile("stmxcsr %0" : "=m"(word));
  return word;
}

std::uint16_t x87_control_word() {
  std::uint16_t cw = 0;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

}  // namespace

bool fix_floating_point_environment() {
  if (std::fesetenv(FE_DFL_ENV) != 0 || std::fesetround(FE_TONEAREST) != 0)
    return false;
  const std::uint16_t cw =
      static_cast<std::uint16_t>((x87_control_word() & ~kControlBits) | kControlWord);
  asm volatile("fldcw %0" : : "m"(cw));
  const std::uint32_t mxcsr = (sse_control_word() & ~kMxcsrBits) | kMxcsr;
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
  return (x87_control_word() & kControlBits) == kControlWord &&
         (sse_control_word() & kMxcsrBits) == kMxcsr && std::fegetround() == FE_TONEAREST;
}

}  // namespace lf
