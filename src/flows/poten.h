#pragma once
// Line flows and transmission losses.
//
// Nomenclature (per line i, from k1 = pl(i) to k2 = ql(i))
//   x       (vo(k1) - vo(k2)) / zl(i) + ysh(i) * vo(k1), current leaving k1 into the line [pu]
//   x1      the same from the k2 end                                                 [pu]
//   s(i)    conj(conj(vo(k1)) * x) * (pbase, +0), power entering at k1               [MVA]
//   sb(i)   the same at k2                                                           [MVA]
//   sp      sum over lines of s(i) + sb(i): the transmission losses                  [MVA]

#include "network/complex.h"
#include "network/numeric.h"
#include "network/storage.h"
#include "report/template.h"

namespace lf {

// The flow report's templates, printed by poten and read back by loadflow-export.
/// Heading; no values.
inline constexpr const TemplateLayout& kFlowHeading = report_template<
    "(/,t10,'El flujo de potencia (MVA) entre lineas es:',/,     "
    "T2,'Np',2X,'Nq',3x,'Potencia Compleja',2x,'Nq',                   "
    "2x,'Np',4x,'Potencia Compleja',/,1x,55('-'))">;

/// One line; values: pl, ql, s, ql, pl, sb.
inline constexpr const TemplateLayout& kFlowRow =
    report_template<"(i3,1x,i3,2f10.4,1x,i3,1x,i3,1x,2f10.4)">;

/// Transmission losses; value: sp.
inline constexpr const TemplateLayout& kLossesRow = report_template<
    "(/,t10,'Las perdidas de potencia de transmision son:',/,    "
    "t10,'Perdidas =',f12.5,2x,f12.5,2x,'(MVA)')">;

/// The power entering each line at its two ends, per line 1..inte.
struct LineFlows {
  Array1<Complex, kMaxLine> s;
  Array1<Complex, kMaxLine> sb;
};

/// Computes s and sb for lines 1..inte from the voltages vo.
void line_flows(LineFlows& flows);

/// sp = ((sp + s(i)) + sb(i)) over lines 1..inte in order, from (+0, +0).
Complex transmission_losses(const LineFlows& flows);

/// Computes the flows and prints the heading, one row per line and the losses, each statement
/// on the console, then on the results file.
void poten();

}  // namespace lf
