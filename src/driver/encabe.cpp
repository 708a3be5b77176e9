#include "driver/encabe.h"

#include "report/output.h"

namespace lf {

namespace {

// The first nine lines of both channels; blanks outside apostrophes carry no meaning.
constexpr const TemplateLayout& kBanner = report_template<
    "(T23,'Marvolen',/,                            "
    "T17,'Quessadan',/,                         "
    "T17,'F l u j o s  de  P o t e n c i a',/,                         "
    "T20,'@ Metodo iterativo de Gauss',/,t23,'Ostrevik',/,  "
    "T20,26('-'),//,t25,'DATOS DE LA RED',/,t25,16('*'))">;

}  // namespace

void encabe() {
  print_on_both(kBanner);
}

}  // namespace lf
