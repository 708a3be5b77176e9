#include "network/fpenv.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace lf {

bool fix_floating_point_environment() {
  if (std::fesetenv(FE_DFL_ENV) != 0 || std::fesetround(FE_TONEAREST) != 0)
    return false;
#if defined(__x86_64__) || defined(__i386__)
  fpu_control_t cw;
  _FPU_GETCW(cw);
  // Precision control to 64 bits (0x300 is both of its bits); every exception masked.
  cw = static_cast<fpu_control_t>((cw & ~_FPU_EXTENDED) | _FPU_EXTENDED | _FPU_MASK_IM |
                                  _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM |
                                  _FPU_MASK_PM);
  _FPU_SETCW(cw);  // fldcw takes any word: nothing to refuse
#endif
  return std::fegetround() == FE_TONEAREST;
}

}  // namespace lf
