#include "input/echo.h"

#include "network/complex.h"
#include "network/storage.h"
#include "report/output.h"

namespace lf {

namespace {

// Line table heading; value: inte.
constexpr const TemplateLayout& kLineTableHeading = report_template<
    "(T6,'NUMERO DE ENLACES',2X,I3,/,                            "
    "T6,'NOP',1X,'A',1X,'NOQ',8X,'Impedancia',7X,                      "
    "'Admitancia shunt',/,5x,50('-'))">;

// Line table row; values: pl, ql, zl, ysh.
constexpr const TemplateLayout& kLineTableRow = report_template<"(T5,I3,3X,I3,2X,2F10.4,2x,2f9.4)">;

// Bus table heading; no values.
constexpr const TemplateLayout& kBusTableHeading = report_template<
    "(/,4x,68('-'),/,4x,'Nodo',6x,'Potencia',10x,                "
    "'Potencia',14x,'Voltaje',6x,'Tipo',                               "
    "/,6x,'i',7x,'Generada',10x,'de Carga',                            "
    "14x,'Inicial',4x,'de Nodo',/,4x,68('-'))">;

// Bus table row; values: i, sg, sc, vo, itip.
constexpr const TemplateLayout& kBusTableRow =
    report_template<"(3x,i3,1x,2(f9.4,1x),2(f9.4,1x),2(f8.2,1x),2x,i3)">;

}  // namespace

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
