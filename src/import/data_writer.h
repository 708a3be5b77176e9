#pragma once
// The text of the network data file "ddidaMOX.dat" for a mapped network, one record a line:
//
//   3 2 0.0001 100 1                header: n inte tol pbase icom
//   1 2 (0.02,0.06) (0,0.03)        per line: pl ql (zl) (ysh)
//   (0,0) (0,0) (1.06,0) 0          per bus: (sg) (sc) (vo) itip

#include <string>

#include "import/convert.h"

namespace lf::importer {

std::string write_data_file(const DataNetwork& net);

}  // namespace lf::importer
