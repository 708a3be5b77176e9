#include "driver/encabe.h"

#include "report/output.h"
#include "report/templates.h"

namespace lf {

void encabe() {
  print_on_both(templates::kBanner);
}

}  // namespace lf
