// Costs of the calculation and of the report, on the largest network the storage holds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/network15.h"
#include "input/echo.h"
#include "input/lei.h"
#include "input/list_reader.h"
#include "network/complex.h"
#include "network/fpenv.h"
#include "network/storage.h"
#include "report/channel.h"
#include "report/output.h"
#include "solver/gauss.h"
#include "solver/ynodo.h"

namespace lf::bench {
namespace {

integer g_n = 0;
real g_tol = 0.0f;
integer g_icom = 0;

// The reads of the data file with every check, into the storage areas.
void read_network(std::string_view text) {
  StringSource source(text);
  if (const auto failure = lf::read_network(source, g_n, g_tol, g_icom)) {
    std::fprintf(stderr, "bench network: %s\n", failure->reason.c_str());
    std::abort();
  }
}

// The network read, in per unit, with its matrix built: the state gauss starts from.
struct Start {
  C4 c4;
  C5 c5;
  C6 c6;
};
Start g_start;

void prepare() {
  if (!fix_floating_point_environment())
    std::abort();  // the figures would not be the program's
  clear_storage();
  read_network(kNetwork15);
  for (integer i = 1; i <= g_n; ++i) {
    per_unit(i);
  }
  build_ybus(g_n);
  g_start = {c4, c5, c6};
}

void restore() {
  c4 = g_start.c4;
  c5 = g_start.c5;
  c6 = g_start.c6;
}

void BM_Sweep15(benchmark::State& state) {
  prepare();
  form_quotients(g_n);
  for (auto _ : state) {
    restore();
    benchmark::DoNotOptimize(gauss_sweep(g_n));
  }
}
BENCHMARK(BM_Sweep15);

// One sweep of the 15-bus ring, per (i, j) pair of its inner loop: every swept bus i takes one
// quotient-times-voltage product and one sum for each other bus j. Reported as time per pair.
void BM_SweepPerPair15(benchmark::State& state) {
  prepare();
  form_quotients(g_n);
  integer swept = 0;
  for (integer i = 1; i <= g_n; ++i)
    swept += c12.itip(i) != 0 ? 1 : 0;
  const double pairs = static_cast<double>(swept) * static_cast<double>(g_n - 1);
  for (auto _ : state) {
    restore();
    benchmark::DoNotOptimize(gauss_sweep(g_n));
  }
  state.counters["pairs"] = pairs;
  state.counters["per_pair"] = benchmark::Counter(
      pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SweepPerPair15);

void BM_Iteration15(benchmark::State& state) {
  prepare();
  integer sweeps = 0;
  for (auto _ : state) {
    restore();
    const GaussOutcome out = iterate(g_n, g_tol, g_icom);
    sweeps = out.k;
    benchmark::DoNotOptimize(out);
  }
  state.counters["sweeps"] = sweeps;
}
BENCHMARK(BM_Iteration15);

void BM_BuildYbus15(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    build_ybus(g_n);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BuildYbus15);

void BM_ReadNetwork15(benchmark::State& state) {
  clear_storage();
  for (auto _ : state) {
    read_network(kNetwork15);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kNetwork15.size()));
}
BENCHMARK(BM_ReadNetwork15);

// The report statements, rendered to a console on /dev/null.
class NullConsole {
 public:
  NullConsole() : fd_(::open("/dev/null", O_WRONLY)) { connect_console(fd_); }
  ~NullConsole() {
    close_all_channels();
    reset_channels_for_test();
    ::close(fd_);
  }

 private:
  int fd_;
};

// Copies of two of the program's templates, laid out as the printing routines lay out theirs.
constexpr const TemplateLayout& kMatrixRow = report_template<"(1X,8(F9.4,1X))">;
constexpr const TemplateLayout& kVoltageRow = report_template<"(t5,i3,2x,f10.5,2x,f8.3)">;

void BM_MatrixRow8(benchmark::State& state) {
  NullConsole console;
  const real row[8] = {5.0f, -5.0f, 0.0f, -14.97f, 15.0f, 10.8824f, -38.4794f, 23.5294f};
  for (auto _ : state) {
    begin_output(kConsoleChannel, kMatrixRow);
    for (const real x : row) {
      put_real(x);
    }
    end_output();
  }
}
BENCHMARK(BM_MatrixRow8);

void BM_VoltageRow(benchmark::State& state) {
  NullConsole console;
  for (auto _ : state) {
    print_statement(kConsoleChannel, kVoltageRow, integer{2}, 0.93904f, -3.969f);
  }
}
BENCHMARK(BM_VoltageRow);

}  // namespace
}  // namespace lf::bench

BENCHMARK_MAIN();
