#include "solver/ynodo.h"

#include "control/pause.h"
#include "network/complex.h"
#include "network/storage.h"
#include "report/output.h"

namespace lf {

namespace {

// A line end outside the matrix has no entry to assign; the data file never gives one.
bool in_matrix(integer bus) {
  return bus >= 1 && bus <= kMaxBus;
}

// Whether a line numbered below kl joins buses a and b, in either orientation.
bool joined_before(integer kl, integer a, integer b) {
  for (integer l = 1; l < kl; ++l) {
    if ((c2.pl(l) == a && c2.ql(l) == b) || (c2.pl(l) == b && c2.ql(l) == a))
      return true;
  }
  return false;
}

void print_matrix_row(int channel, const Array2<real, kMaxBus>& part, integer i, integer nm) {
  begin_output(channel, kMatrixRow);
  for (integer j = 1; j <= nm; ++j) {
    put_real(part(i, j));
  }
  end_output();
}

void print_empty_line(int channel) {
  begin_output(channel);
  end_output();
}

}  // namespace

void build_ybus(integer nm) {
  auto& ybus = c1.ybus;
  for (integer i = 1; i <= nm; ++i) {
    for (integer j = 1; j <= nm; ++j) {
      ybus(i, j) = Complex{};
    }
  }
  // For bus i, per line kl touching it (a line from i to i is visited once):
  //   ybus(i,i)   = (ybus(i,i) + (1,+0)/zl) + ysh
  const Complex one{1.0f, 0.0f};
  const Complex minus_one{-1.0f, -0.0f};
  const integer inte = c7.inte;
  for (integer i = 1; i <= nm; ++i) {
    ybus(i, i) = Complex{};
    for (integer kl = 1; kl <= inte; ++kl) {
      if (c2.pl(kl) != i && c2.ql(kl) != i)
        continue;
      const Complex q = one / c2a.zl(kl);
      ybus(i, i) = (ybus(i, i) + q) + c2a.ysh(kl);
    }
  }
  // Off the diagonal, the lines joining a pair add up in line order, either orientation:
  //   ybus(lk,lj) = ybus(lj,lk) = sum of (-1,-0)/zl
  // The first line is assigned rather than added to the cleared zero, so that a pair joined by
  // one line holds exactly its quotient, a -0 part included.
  for (integer kl = 1; kl <= inte; ++kl) {
    const integer lk = c2.pl(kl);
    const integer lj = c2.ql(kl);
    if (lk == lj || !in_matrix(lk) || !in_matrix(lj))
      continue;
    const Complex q = minus_one / c2a.zl(kl);
    const bool parallel = joined_before(kl, lk, lj);
    ybus(lk, lj) = parallel ? ybus(lk, lj) + q : q;
    ybus(lj, lk) = parallel ? ybus(lj, lk) + q : q;
  }
}

void split_ybus(integer nm) {
  for (integer i = 1; i <= nm; ++i) {
    for (integer j = 1; j <= nm; ++j) {
      c10.yr(i, j) = c1.ybus(i, j).re;
      c10.yi(i, j) = c1.ybus(i, j).im;
    }
  }
}

void print_ybus(integer nm) {
  print_on_both(kMatrixHeading);
  // The matrix groups each row's three statements per channel, console first.
  for (integer i = 1; i <= nm; ++i) {
    for (const int channel : {kConsoleChannel, kResultsChannel}) {
      print_matrix_row(channel, c10.yr, i, nm);
      print_matrix_row(channel, c10.yi, i, nm);
      print_empty_line(channel);
    }
  }
}

void build_and_print_ybus(integer nm) {
  build_ybus(nm);
  split_ybus(nm);
  print_ybus(nm);
}

void ynodo(integer& nm) {
  build_and_print_ybus(nm);
  pause_point();
}

}  // namespace lf
