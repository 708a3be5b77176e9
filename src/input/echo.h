#pragma once

#include "network/numeric.h"
#include "report/template.h"

namespace lf {

// The data echo's templates, printed by the routines below and read back by loadflow-export.
/// Line table heading; value: inte.
inline constexpr const TemplateLayout& kLineTableHeading = report_template<
    "(T6,'NUMERO DE ENLACES',2X,I3,/,                            "
    "T6,'NOP',1X,'A',1X,'NOQ',8X,'Impedancia',7X,                      "
    "'Admitancia shunt',/,5x,50('-'))">;

/// Line table row; values: pl, ql, zl, ysh.
inline constexpr const TemplateLayout& kLineTableRow =
    report_template<"(T5,I3,3X,I3,2X,2F10.4,2x,2f9.4)">;

/// Bus table heading; no values.
inline constexpr const TemplateLayout& kBusTableHeading = report_template<
    "(/,4x,68('-'),/,4x,'Nodo',6x,'Potencia',10x,                "
    "'Potencia',14x,'Voltaje',6x,'Tipo',                               "
    "/,6x,'i',7x,'Generada',10x,'de Carga',                            "
    "14x,'Inicial',4x,'de Nodo',/,4x,68('-'))">;

/// Bus table row; values: i, sg, sc, vo, itip.
inline constexpr const TemplateLayout& kBusTableRow =
    report_template<"(3x,i3,1x,2(f9.4,1x),2(f9.4,1x),2(f8.2,1x),2x,i3)">;

/// Prints the line table (heading with inte, one row per line) on both channels.
void print_line_table();

/// Prints the bus table heading and one row per bus on both channels; after each bus's rows its
/// powers sg and sc are converted from MVA to per unit of pbase.
void print_bus_table(integer n);

/// Converts the powers sg(bus) and sc(bus) from MVA to per unit of pbase.
void per_unit(integer bus);

}  // namespace lf
