/*
 * Names each layout as a reference to a report_template constant and gathers their addresses in
 * one array, so that a test can loop over them. Adjacent string pieces join into a single template
 * text. The parser skips the blanks between items, so the padding at the ends of the pieces has no
 * effect, while blanks inside quotes are printed.
 */
#pragma once
// The program's report templates as its printing routines hold them, laid out at compile time
// the same way, so that the interpreter is tested on the layouts the program prints with.

#include "report/template.h"

namespace lf::test {

inline constexpr const TemplateLayout& kBanner = report_template<
    "(T23,'Marvolen',/,                            "
    "T17,'Quessadan',/,                         "
    "T17,'F l u j o s  de  P o t e n c i a',/,                         "
    "T20,'@ Metodo iterativo de Gauss',/,t23,'Ostrevik',/,  "
    "T20,26('-'),//,t25,'DATOS DE LA RED',/,t25,16('*'))">;
inline constexpr const TemplateLayout& kLineTableHeading = report_template<
    "(T6,'NUMERO DE ENLACES',2X,I3,/,                            "
    "T6,'NOP',1X,'A',1X,'NOQ',8X,'Impedancia',7X,                      "
    "'Admitancia shunt',/,5x,50('-'))">;
inline constexpr const TemplateLayout& kLineTableRow =
    report_template<"(T5,I3,3X,I3,2X,2F10.4,2x,2f9.4)">;
inline constexpr const TemplateLayout& kBusTableHeading = report_template<
    "(/,4x,68('-'),/,4x,'Nodo',6x,'Potencia',10x,                "
    "'Potencia',14x,'Voltaje',6x,'Tipo',                               "
    "/,6x,'i',7x,'Generada',10x,'de Carga',                            "
    "14x,'Inicial',4x,'de Nodo',/,4x,68('-'))">;
// Takes eight values on one line of 70 columns: i3 in 4-6, four f9.4 from column 8, two f8.2 from
// column 48 and i3 in 68-70. A ninth would return to the last group, the one with f8.2.
inline constexpr const TemplateLayout& kBusTableRow =
    report_template<"(3x,i3,1x,2(f9.4,1x),2(f9.4,1x),2(f8.2,1x),2x,i3)">;
inline constexpr const TemplateLayout& kMatrixHeading =
    report_template<"(/,T2,'LA MATRIZ DE ADMITANCIAS ES:',/)">;
// A ninth value starts a new line at the group, without the leading 1X, so continuation lines
// stand one column further left.
inline constexpr const TemplateLayout& kMatrixRow = report_template<"(1X,8(F9.4,1X))">;
inline constexpr const TemplateLayout& kVoltageHeading =
    report_template<"(75('-'),/,t5,'Los Voltajes en la iteracion k=',2x,i4,/)">;
inline constexpr const TemplateLayout& kVoltageColumns =
    report_template<"(t5,'Nodo',4x,'Magnitud',4x,'Angulo')">;
inline constexpr const TemplateLayout& kVoltageRow = report_template<"(t5,i3,2x,f10.5,2x,f8.3)">;
inline constexpr const TemplateLayout& kFlowHeading = report_template<
    "(/,t10,'El flujo de potencia (MVA) entre lineas es:',/,     "
    "T2,'Np',2X,'Nq',3x,'Potencia Compleja',2x,'Nq',                   "
    "2x,'Np',4x,'Potencia Compleja',/,1x,55('-'))">;
// Without a group, a value beyond the eighth would start again at the first i3.
inline constexpr const TemplateLayout& kFlowRow =
    report_template<"(i3,1x,i3,2f10.4,1x,i3,1x,i3,1x,2f10.4)">;
inline constexpr const TemplateLayout& kLossesRow = report_template<
    "(/,t10,'Las perdidas de potencia de transmision son:',/,    "
    "t10,'Perdidas =',f12.5,2x,f12.5,2x,'(MVA)')">;

// Holds pointers because an array cannot have references as elements. A template added above is
// not covered by loops over this list until it is entered here.
inline constexpr const TemplateLayout* kAll[] = {
    &kBanner,        &kLineTableHeading, &kLineTableRow,   &kBusTableHeading, &kBusTableRow,
    &kMatrixHeading, &kMatrixRow,        &kVoltageHeading, &kVoltageColumns,  &kVoltageRow,
    &kFlowHeading,   &kFlowRow,          &kLossesRow};

}  // namespace lf::test
