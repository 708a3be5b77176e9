/*
 * Hands the constant banner template to print_on_both, keeping no state.
 */
#include "driver/encabe.h"

#include "report/output.h"

namespace lf {

void encabe() {
  print_on_both(kBanner);
}

}  // namespace lf
