#pragma once
// Small networks stored directly, for tests of the routines that read the storage.

#include "network/complex.h"
#include "network/numeric.h"
#include "network/storage.h"

namespace lf::test {

/// Stores line l from bus `from` to bus `to` and makes it the last line of the network.
inline void add_line(integer l, integer from, integer to, Complex zl, Complex ysh) {
  c2.pl(l) = from;
  c2.ql(l) = to;
  c2a.zl(l) = zl;
  c2a.ysh(l) = ysh;
  c7.inte = l;
}

/// The two-bus network of the worked iteration, its matrix given directly:
///   ybus = | 2-j6   -2+j6 |
///          | -2+j6   2-j6 |
inline void set_two_bus_ybus() {
  c1.ybus(1, 1) = {2.0f, -6.0f};
  c1.ybus(2, 2) = {2.0f, -6.0f};
  c1.ybus(1, 2) = {-2.0f, 6.0f};
  c1.ybus(2, 1) = {-2.0f, 6.0f};
}

}  // namespace lf::test
