#include "solver/ynodo.h"

#include "driver/pause.h"
#include "network/complex.h"
#include "network/storage.h"
#include "report/output.h"

namespace lf {

namespace {

// Heading; no values.
constexpr const TemplateLayout& kMatrixHeading =
    report_template<"(/,T2,'LA MATRIZ DE ADMITANCIAS ES:',/)">;
static_assert(template_is_well_formed(kMatrixHeading.text));

// One row of yr or yi; values: the row's nm entries.
constexpr const TemplateLayout& kMatrixRow = report_template<"(1X,8(F9.4,1X))">;
static_assert(template_is_well_formed(kMatrixRow.text));

// A line end outside the matrix has no entry to assign; the data file never gives one.
bool in_matrix(integer bus) {
  return bus >= 1 && bus <= kMaxBus;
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
  //   ybus(lk,lj) = ybus(lj,lk) = (-1,-0)/zl          assigned, not accumulated
  const Complex one{1.0f, 0.0f};
  const Complex minus_one{-1.0f, -0.0f};
  for (integer i = 1; i <= nm; ++i) {
    ybus(i, i) = Complex{};
    const integer inte = c7.inte;
    for (integer kl = 1; kl <= inte; ++kl) {
      if (c2.pl(kl) != i && c2.ql(kl) != i)
        continue;
      const integer lk = c2.pl(kl);
      const integer lj = c2.ql(kl);
      const Complex q = one / c2a.zl(kl);
      ybus(i, i) = (ybus(i, i) + q) + c2a.ysh(kl);
      if (!in_matrix(lk) || !in_matrix(lj))
        continue;
      ybus(lk, lj) = minus_one / c2a.zl(kl);
      ybus(lj, lk) = minus_one / c2a.zl(kl);
    }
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

void ynodo(integer& nm) {
  build_ybus(nm);
  split_ybus(nm);
  print_ybus(nm);
  pause_point();
}

}  // namespace lf
