#include <cfenv>

#include "network/spoilt_fpenv.h"

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace lf::test {

void spoil_environment() {
  // Flags left raised by earlier tests would trap as soon as their exception is unmasked.
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_UPWARD);
  feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
#if defined(__x86_64__) || defined(__i386__)
  fpu_control_t cw;
  _FPU_GETCW(cw);
  cw = static_cast<fpu_control_t>((cw & ~_FPU_EXTENDED) | _FPU_SINGLE);
  _FPU_SETCW(cw);
#endif
}

#if defined(__x86_64__) || defined(__i386__)
std::uint16_t x87_control_word() {
  fpu_control_t cw;
  _FPU_GETCW(cw);
  return static_cast<std::uint16_t>(cw);
}
#endif

}  // namespace lf::test
