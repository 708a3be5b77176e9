#pragma once

#include "report/template.h"

namespace lf {

// The banner's template, printed by encabe and read back by loadflow-export.
/// The first nine lines of both channels; blanks outside apostrophes carry no meaning.
inline constexpr const TemplateLayout& kBanner = report_template<
    "(T23,'Marvolen',/,                            "
    "T17,'Quessadan',/,                         "
    "T17,'F l u j o s  de  P o t e n c i a',/,                         "
    "T20,'@ Metodo iterativo de Gauss',/,t23,'Ostrevik',/,  "
    "T20,26('-'),//,t25,'DATOS DE LA RED',/,t25,16('*'))">;

/// Prints the banner on the console channel, then on the results channel.
void encabe();

}  // namespace lf
