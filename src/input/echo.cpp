#include "input/echo.h"

#include "network/complex.h"
#include "network/storage.h"
#include "report/output.h"

namespace lf {

void per_unit(integer bus) {
  const Complex base = as_complex(c7.pbase);
  c4.sg(bus) = c4.sg(bus) / base;
  c4.sc(bus) = c4.sc(bus) / base;
}

void print_line_table() {
  const integer inte = c7.inte;
  print_on_both(kLineTableHeading, inte);
  for (integer i = 1; i <= inte; ++i) {
    print_on_both(kLineTableRow, c2.pl(i), c2.ql(i), c2a.zl(i), c2a.ysh(i));
  }
}

void print_bus_table(integer n) {
  print_on_both(kBusTableHeading);
  for (integer i = 1; i <= n; ++i) {
    print_on_both(kBusTableRow, i, c4.sg(i), c4.sc(i), c5.vo(i), c12.itip(i));
    // The table shows MVA as read; from here on the powers are per unit of pbase.
    per_unit(i);
  }
}

}  // namespace lf
