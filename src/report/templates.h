#pragma once
// The report templates of the program, each used by the routine that prints it.
// Blanks outside apostrophes carry no meaning.

#include <string_view>

namespace lf::templates {

/// Banner: the first nine lines of both channels.
inline constexpr std::string_view kBanner =
    "(T23,'Marvolen',/,                            "
    "T17,'Quessadan',/,                         "
    "T17,'F l u j o s  de  P o t e n c i a',/,                         "
    "T20,'@ Metodo iterativo de Gauss',/,t23,'Ostrevik',/,  "
    "T20,26('-'),//,t25,'DATOS DE LA RED',/,t25,16('*'))";

/// Line table heading; value: inte.
inline constexpr std::string_view kLineTableHeading =
    "(T6,'NUMERO DE ENLACES',2X,I3,/,                            "
    "T6,'NOP',1X,'A',1X,'NOQ',8X,'Impedancia',7X,                      "
    "'Admitancia shunt',/,5x,50('-'))";

/// Line table row; values: pl, ql, zl, ysh.
inline constexpr std::string_view kLineTableRow = "(T5,I3,3X,I3,2X,2F10.4,2x,2f9.4)";

/// Bus table heading; no values.
inline constexpr std::string_view kBusTableHeading =
    "(/,4x,68('-'),/,4x,'Nodo',6x,'Potencia',10x,                "
    "'Potencia',14x,'Voltaje',6x,'Tipo',                               "
    "/,6x,'i',7x,'Generada',10x,'de Carga',                            "
    "14x,'Inicial',4x,'de Nodo',/,4x,68('-'))";

/// Bus table row; values: i, sg, sc, vo, itip.
inline constexpr std::string_view kBusTableRow =
    "(3x,i3,1x,2(f9.4,1x),2(f9.4,1x),2(f8.2,1x),2x,i3)";

/// Admittance matrix heading; no values.
inline constexpr std::string_view kMatrixHeading = "(/,T2,'LA MATRIZ DE ADMITANCIAS ES:',/)";

/// One row of yr or yi; values: the row's nm entries.
inline constexpr std::string_view kMatrixRow = "(1X,8(F9.4,1X))";

/// Voltage report heading; value: the sweep count k.
inline constexpr std::string_view kVoltageHeading =
    "(75('-'),/,t5,'Los Voltajes en la iteracion k=',2x,i4,/)";

/// Voltage report column heading; no values.
inline constexpr std::string_view kVoltageColumns = "(t5,'Nodo',4x,'Magnitud',4x,'Angulo')";

/// Voltage row; values: bus, magnitude, angle.
inline constexpr std::string_view kVoltageRow = "(t5,i3,2x,f10.5,2x,f8.3)";

/// Line flow heading; no values.
inline constexpr std::string_view kFlowHeading =
    "(/,t10,'El flujo de potencia (MVA) entre lineas es:',/,     "
    "T2,'Np',2X,'Nq',3x,'Potencia Compleja',2x,'Nq',                   "
    "2x,'Np',4x,'Potencia Compleja',/,1x,55('-'))";

/// Line flow row; values: pl, ql, s, ql, pl, sb.
inline constexpr std::string_view kFlowRow = "(i3,1x,i3,2f10.4,1x,i3,1x,i3,1x,2f10.4)";

/// Transmission losses; value: sp.
inline constexpr std::string_view kLossesRow =
    "(/,t10,'Las perdidas de potencia de transmision son:',/,    "
    "t10,'Perdidas =',f12.5,2x,f12.5,2x,'(MVA)')";

}  // namespace lf::templates
