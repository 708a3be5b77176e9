// Every one of the 2^32 floats through both ways of rendering a decimal field, for every field of
// the report's templates; prints the first difference, or that there is none. Not a test: it
// takes minutes.
//   build/release/bench/field_exhaustive [THREADS]   (default 8)
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "report/field.h"

namespace {

struct Field {
  int w, d;
};
constexpr Field kFields[] = {{8, 2}, {8, 3}, {9, 4}, {10, 4}, {10, 5}, {12, 5}};

std::atomic<std::uint64_t> g_compared{0};
std::atomic<bool> g_differs{false};

void sweep(std::uint64_t first, std::uint64_t last) {
  std::uint64_t compared = 0;
  char out[16];
  for (std::uint64_t b = first; b < last && !g_differs; ++b) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(b));
    for (const Field& f : kFields) {
      if (!lf::field_detail::decimal_field_by_scaling(x, f.w, f.d, out))
        continue;
      const std::string fast(out, static_cast<std::size_t>(f.w));
      ++compared;
      const std::string general = lf::field_detail::decimal_field_by_digits(x, f.w, f.d);
      if (fast != general && !g_differs.exchange(true)) {
        std::printf("F%d.%d of bits %08x: scaling '%s', digits '%s'\n", f.w, f.d,
                    static_cast<unsigned>(b), fast.c_str(), general.c_str());
      }
    }
  }
  g_compared += compared;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 8;
  const std::uint64_t total = std::uint64_t{1} << 32;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back(sweep, total * t / threads, total * (t + 1) / threads);
  for (std::thread& t : pool)
    t.join();
  if (g_differs)
    return 1;
  std::printf("%llu fields compared over all 2^32 floats: no difference\n",
              static_cast<unsigned long long>(g_compared.load()));
  return 0;
}
