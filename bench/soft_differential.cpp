// The differential run of the software extended format: random cases of every operation of the
// calculation through the x87 unit and SoftExtended, bit for bit, on every core; prints the
// count of operations, of differences (per operation) and of seconds. With --only, one
// implementation alone on a fixed set of cases, for its speed (time the whole process).
//   soft_differential [OPERATIONS [THREADS]]        (default 10^10 operations, every core)
//   soft_differential --only x87|soft OPERATIONS

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "network/arctangent.h"
#include "network/fpenv.h"
#include "tests/network/soft_differential.h"

namespace {

using namespace lf;
using differential::Case;
using differential::kOps;
using differential::Results;

constexpr int kBlock = 4096;  // cases generated at a time

// Each worker fills a Tally of its own, so the counters need no atomics; main adds them up once
// the workers are joined.
struct Tally {
  std::uint64_t cases = 0;
  std::uint64_t differences[kOps] = {};
  std::uint64_t atan2_sampled = 0, atan2_other = 0;  // the extended atan2 itself, sampled
};

std::uint64_t atan2_bits(long double y, long double x) {
  return differential::encoding_of(std::atan2(y, x));
}

// Compares the two implementations on a stream of cases fixed by the seed. The floating-point
// environment belongs to a thread, and main does not set it before starting workers, so each
// worker must do so before its first calculation.
void run(std::uint64_t seed, std::uint64_t cases, Tally& tally) {
  if (!fix_floating_point_environment())
    std::abort();
  differential::CaseGenerator generator(seed);
  std::vector<Case> block(kBlock);
  for (std::uint64_t done = 0; done < cases;) {
    // The last block may be short: 10000 cases run as 4096, 4096 and 1808.
    const std::uint64_t n = std::min<std::uint64_t>(kBlock, cases - done);
    for (std::uint64_t i = 0; i < n; ++i)
      block[i] = generator.next();
    for (std::uint64_t i = 0; i < n; ++i) {
      Results x87, soft;
      differential::evaluate<long double>(block[i], x87);
      differential::evaluate<SoftExtended>(block[i], soft);
      for (int op = 0; op < kOps; ++op)
        tally.differences[op] += !differential::same(block[i], x87, soft, op);
      // The index is the one within the block, so a full block gives 256 samples and even a block
      // of one case gives one.
      if (i % 16 == 0) {
        const real y = std::bit_cast<real>(block[i].b), x = std::bit_cast<real>(block[i].a);
        ++tally.atan2_sampled;
        // Both sides get the same two floats, which widen to long double without rounding, so a
        // mismatch comes from the arctangent and not from its arguments.
        tally.atan2_other += atan2_bits(y, x) != differential::encoding_of(atan2_extended(y, x));
      }
    }
    done += n;
    tally.cases += n;
  }
}

int only(const char* which, std::uint64_t operations) {
  if (!fix_floating_point_environment())
    return 1;
  // The constant seed gives x87 and soft the same cases, so their times can be compared.
  differential::CaseGenerator generator(1);
  std::vector<Case> cases(1 << 16);
  for (Case& k : cases)
    k = generator.next();
  const bool soft = std::strcmp(which, "soft") == 0;
  if (!soft && std::strcmp(which, "x87") != 0)
    return 2;
  std::uint64_t sink = 0;
  // A pass evaluates a whole case, hence the division, which rounds down: fewer than kOps
  // operations run no pass. Past 65536 passes the cases repeat.
  for (std::uint64_t n = 0; n < operations / kOps; ++n) {
    Results r;
    if (soft)
      differential::evaluate<SoftExtended>(cases[n % cases.size()], r);
    else
      differential::evaluate<long double>(cases[n % cases.size()], r);
    // Summing a result from every pass, and printing a bit of the sum below, keeps the compiler
    // from dropping the evaluations as unused.
    sink += r.bits[n % kOps][0];
  }
  std::printf("%llu\n", static_cast<unsigned long long>(sink & 1));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--only") == 0)
    return only(argv[2], std::strtoull(argv[3], nullptr, 10));
  const std::uint64_t operations = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000'000u;
  const unsigned threads =
      argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
  // Rounded up, so a request for a single operation still runs one full case.
  const std::uint64_t cases = (operations + kOps - 1) / kOps;
  const auto start = std::chrono::steady_clock::now();
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    // The first cases % threads workers take one case more: 10 cases on 4 threads are shared as 3,
    // 3, 2, 2.
    const std::uint64_t share = cases / threads + (t < cases % threads);
    // The seeds differ by worker so that the streams do. The vector of tallies has its final size
    // already, so the references stay valid.
    workers.emplace_back(run, 20261225 + t, share, std::ref(tallies[t]));
  }
  // The tallies may be read only after every join.
  for (std::thread& w : workers)
    w.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Tally all;
  for (const Tally& t : tallies) {
    all.cases += t.cases;
    all.atan2_sampled += t.atan2_sampled;
    all.atan2_other += t.atan2_other;
    for (int op = 0; op < kOps; ++op)
      all.differences[op] += t.differences[op];
  }
  std::uint64_t total = 0;
  for (int op = 0; op < kOps; ++op) {
    std::printf("%-12s %llu operations, %llu differences\n", differential::kOpNames[op],
                static_cast<unsigned long long>(all.cases),
                static_cast<unsigned long long>(all.differences[op]));
    total += all.differences[op];
  }
  std::printf("all          %llu operations, %llu differences, %.0f s on %u threads\n",
              static_cast<unsigned long long>(all.cases * kOps),
              static_cast<unsigned long long>(total), seconds, threads);
  std::printf("atan2 in the extended format (sampled): %llu of %llu differ from the x87 unit's\n",
              static_cast<unsigned long long>(all.atan2_other),
              static_cast<unsigned long long>(all.atan2_sampled));
  // Only the per-operation differences decide the exit status; the sampled atan2 mismatches are
  // printed but do not count.
  return total == 0 ? 0 : 1;
}
