#pragma once
// The network model: fixed-capacity storage areas that live for the whole run, start at zero,
// and are read and written directly by the stages.
//
// Nomenclature (buses and lines numbered from 1; matrices stored column by column)
//   c2   pl(l), ql(l)   sending-end and receiving-end bus of line l
//   c2a  ysh(l)         shunt admittance of line l, connected in full at each end   [pu]
//        zl(l)          series impedance of line l                                  [pu]
//   c4   sg(b), sc(b)   generated and load power of bus b          [MVA as read, then pu]
//   c5   vo(b)          bus voltage: initial, then the result of each sweep         [pu]
//   c6   v(b)           new bus voltages formed during a sweep                      [pu]
//   c7   inte           number of lines
//        pbase          base power                                                  [MVA]
//   c12  itip(b)        bus type: 0 slack, 2 regulated, any other value load bus
//   c1   ybus(i, j)     bus admittance matrix                                       [pu]
//   c10  yr(i, j), yi(i, j)   real and imaginary parts of ybus, kept for printing   [pu]
//   cq   qrk(b)         reactive power injected at a regulated bus, last computed   [pu]

#include <array>
#include <cstdio>
#include <cstdlib>

#include "network/complex.h"
#include "network/numeric.h"

namespace lf {

/// Capacity of every bus array and the order of the admittance matrix. The input stage rejects
/// any header or record that would reach past it.
inline constexpr int kMaxBus = 15;
/// Capacity of every line array.
inline constexpr int kMaxLine = 15;

namespace detail {
[[noreturn]] inline void index_out_of_range(int i, int limit) {
  // Best effort: the abort follows whether or not the message got out.
  static_cast<void>(
      std::fprintf(stderr, "loadflow: internal error: index %d outside 1..%d\n", i, limit));
  std::abort();
}
#ifndef NDEBUG
inline void check_index(int i, int limit) {
  if (i < 1 || i > limit)
    index_out_of_range(i, limit);
}
#else
inline void check_index(int, int) {}
#endif
}  // namespace detail

/// A one-dimensional array indexed from 1 to N.
template <typename T, int N>
class Array1 {
 public:
  T& operator()(int i) {
    detail::check_index(i, N);
    return data_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    detail::check_index(i, N);
    return data_[static_cast<std::size_t>(i - 1)];
  }

 private:
  std::array<T, N> data_{};
};

/// An N x N array indexed from 1, stored column by column: (i, j) follows (i - 1, j).
template <typename T, int N>
class Array2 {
 public:
  T& operator()(int i, int j) {
    detail::check_index(i, N);
    detail::check_index(j, N);
    return data_[static_cast<std::size_t>((i - 1) + N * (j - 1))];
  }
  const T& operator()(int i, int j) const {
    detail::check_index(i, N);
    detail::check_index(j, N);
    return data_[static_cast<std::size_t>((i - 1) + N * (j - 1))];
  }

 private:
  std::array<T, static_cast<std::size_t>(N) * N> data_{};
};

struct C1 {
  Array2<Complex, kMaxBus> ybus;
};
struct C10 {
  Array2<real, kMaxBus> yr;
  Array2<real, kMaxBus> yi;
};
struct C2 {
  Array1<integer, kMaxLine> pl;
  Array1<integer, kMaxLine> ql;
};
struct C2a {
  Array1<Complex, kMaxLine> ysh;
  Array1<Complex, kMaxLine> zl;
};
struct C4 {
  Array1<Complex, kMaxBus> sg;
  Array1<Complex, kMaxBus> sc;
};
struct C5 {
  Array1<Complex, kMaxBus> vo;
};
struct C6 {
  Array1<Complex, kMaxBus> v;
};
struct C7 {
  integer inte = 0;
  real pbase = 0.0f;
};
struct C12 {
  Array1<integer, kMaxBus> itip;
};
struct Cq {
  Array1<real, kMaxBus> qrk;
};

extern C1 c1;
extern C10 c10;
extern C2 c2;
extern C2a c2a;
extern C4 c4;
extern C5 c5;
extern C6 c6;
extern C7 c7;
extern C12 c12;
extern Cq cq;

/// Puts every storage area back to zero, as at program start (tests call it between cases).
void clear_storage();

}  // namespace lf
