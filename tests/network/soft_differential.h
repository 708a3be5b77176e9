#pragma once
// Every operation of the calculation through both carriers of the extended format, long double
// (the x87 unit) and SoftExtended, bit for bit; shared by the test and the differential benchmark.
// Only on x86, where long double is the x87 format.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <type_traits>

#include "network/complex.h"
#include "network/soft_extended.h"

namespace lf::differential {

/// Two complex operands by their bit patterns.
struct Case {
  std::uint32_t a, b, c, d;  // z = (a, b), w = (c, d)
};

// The operations of one case, each counted as one.
enum Op : int {
  kSum,         // z + w
  kDifference,  // z - w
  kProduct,     // z * w
  kQuotient,    // z / w (both branches, by the operands)
  kModulus,     // |z|
  kRealSum,     // b + c widened and rounded, as the regulated-bus step forms Im sg
  kAngle,       // the voltage report's angle of z
  kWiden,       // a widened: the extended encoding
  kOps
};

inline constexpr const char* kOpNames[kOps] = {"sum",     "difference", "product", "quotient",
                                               "modulus", "real sum",   "angle",   "widening"};

/// The voltage report's radians-to-degrees factor.
inline constexpr real kPerRadian = 57.29564666748046875f;

/// The bits of every result of one case: two words per operation (one unused by the real ones).
struct Results {
  std::uint64_t bits[kOps][2];
};

inline std::uint64_t bits32(real x) {
  return std::bit_cast<std::uint32_t>(x);
}

template <class E>
std::uint64_t encoding_of(E x) {
  if constexpr (std::is_same_v<E, long double>) {
    // The x87 80-bit layout: significand, then sign and exponent.
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof x);
    std::uint64_t sig;
    std::memcpy(&sig, bytes, 8);
    return sig ^ (std::uint64_t{bytes[8]} | std::uint64_t{bytes[9]} << 8) << 1;
  } else {
    const SoftExtended::Encoding e = x.encoding();
    return e.significand ^ std::uint64_t{e.sign_exponent} << 1;
  }
}

/// kRoutes false keeps the software format's complex operations on their integer path, which
/// the binary64 routes leave only to the rare cases they cannot decide.
template <class E, bool kRoutes = true>
void evaluate(const Case& k, Results& r) {
  const Complex z{std::bit_cast<real>(k.a), std::bit_cast<real>(k.b)};
  const Complex w{std::bit_cast<real>(k.c), std::bit_cast<real>(k.d)};
  const auto both = [&r](Op op, Complex x) {
    r.bits[op][0] = bits32(x.re);
    r.bits[op][1] = bits32(x.im);
  };
  both(kSum, operator+<E, kRoutes>(z, w));
  both(kDifference, operator-<E, kRoutes>(z, w));
  both(kProduct, operator*<E, kRoutes>(z, w));
  both(kQuotient, operator/<E, kRoutes>(z, w));
  r.bits[kModulus][0] = bits32(cabs<E>(z));
  r.bits[kModulus][1] = 0;
  r.bits[kRealSum][0] = bits32(static_cast<real>(static_cast<E>(z.im) + static_cast<E>(w.re)));
  r.bits[kRealSum][1] = 0;
  r.bits[kAngle][0] = bits32(degrees<E>(z, kPerRadian));
  r.bits[kAngle][1] = 0;
  r.bits[kWiden][0] = encoding_of(static_cast<E>(z.re));
  r.bits[kWiden][1] = 0;
}

/// Whether the two results of `op` on `k` agree. Of two NaNs, an SSE sum keeps the first
/// operand of its instruction, which the compiler chooses for each call site (the order of a
/// commutative sum is free): there either NaN agrees; SoftExtended keeps the left one. An
/// unoptimised build carries those sums and differences in the x87 unit, which keeps another NaN
/// than the SSE unit of the optimised one (whose bits SoftExtended gives): there, two NaNs agree.
/// No report shows which NaN it was.
inline bool same(const Case& k, const Results& x, const Results& y, int op) {
  if (x.bits[op][0] == y.bits[op][0] && x.bits[op][1] == y.bits[op][1])
    return true;
  const auto nan = [](std::uint64_t u) { return (u & 0x7fffffffu) > 0x7f800000u; };
#if defined(__OPTIMIZE__)
  const bool free_order = op == kSum || op == kRealSum;
#else
  const bool free_order = op == kSum || op == kDifference || op == kRealSum;
#endif
  if (!free_order)
    return false;
  const std::uint32_t left[2] = {op == kRealSum ? k.b : k.a, k.b};
  const std::uint32_t right[2] = {k.c, k.d};
  for (int i = 0; i < (op == kRealSum ? 1 : 2); ++i) {
    if (x.bits[op][i] != y.bits[op][i] &&
        !(nan(left[i]) && nan(right[i]) && nan(x.bits[op][i]) && nan(y.bits[op][i])))
      return false;
  }
  return true;
}

/// Operands from the whole range of floats and from the neighbourhoods where a rounding is hard:
/// uniform bit patterns (NaNs and infinities among them), parts whose exponents cluster (exact
/// cancellation, subnormal and overflowing results, huge parts meeting tiny ones), short
/// significands, products and quotients built to land on or beside a halfway point of the float
/// rounding, sums of a float and about half its last place, and operating points of the
/// calculation (voltages near 1 per unit, admittances and their quotients). A part is now and
/// then replaced by a signed zero, an infinity or a NaN.
class CaseGenerator {
 public:
  explicit CaseGenerator(std::uint64_t seed) : rng_(seed) {}

  Case next() {
    Case k{};
    switch (draw(9)) {
    case 0:
      k = {raw(), raw(), raw(), raw()};
      break;
    case 1:
    case 2:
      clustered(k, false);
      break;
    case 3:
      clustered(k, true);
      break;
    case 4:
      halfway_product(k);
      break;
    case 5:
      halfway_quotient(k);
      break;
    case 6:
      halfway_sum(k);
      break;
    default:
      operating_point(k);
      break;
    }
    for (std::uint32_t* p : {&k.a, &k.b, &k.c, &k.d}) {
      if (draw(24) == 0)
        *p = special();
    }
    return k;
  }

 private:
  std::uint64_t draw(std::uint64_t n) { return rng_() % n; }
  std::uint32_t raw() { return static_cast<std::uint32_t>(rng_()); }
  std::uint32_t sign() { return static_cast<std::uint32_t>(draw(2)) << 31; }
  static std::uint32_t field(int exponent) {
    return static_cast<std::uint32_t>(std::clamp(exponent + 127, 1, 254)) << 23;
  }
  std::uint32_t special() {
    static constexpr std::uint32_t kSpecials[] = {
        0x00000000u, 0x80000000u, 0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00000u,
        0x7fc00001u, 0x7f800001u, 0x00000001u, 0x007fffffu, 0x00800000u, 0x7f7fffffu};
    return kSpecials[draw(std::size(kSpecials))];
  }
  std::uint32_t short_fraction() {
    std::uint32_t f = 0;
    for (int n = static_cast<int>(draw(4)); n > 0; --n)
      f |= 1u << draw(23);
    return f;
  }

  void clustered(Case& k, bool short_significands) {
    const int centre[2] = {static_cast<int>(draw(256)), static_cast<int>(draw(256))};
    const bool one_centre = draw(2) == 0;
    const auto part = [&](int side) {
      const int e = centre[one_centre ? 0 : side] + static_cast<int>(draw(9)) - 4;
      const std::uint32_t fraction =
          short_significands ? short_fraction() : static_cast<std::uint32_t>(draw(0x800000u));
      return sign() | static_cast<std::uint32_t>(std::clamp(e, 0, 254)) << 23 | fraction;
    };
    k = {part(0), part(0), part(1), part(1)};
    if (short_significands && draw(2) == 0) {
      // a*c - b*d cancels exactly when (c, d) = s*(b, a) with exact scaled parts.
      const real s = std::bit_cast<real>(part(1));
      k.c = std::bit_cast<std::uint32_t>(std::bit_cast<real>(k.b) * s);
      k.d = std::bit_cast<std::uint32_t>(std::bit_cast<real>(k.a) * s);
    }
  }

  // a = (1 + 2^-i) 2^ea and c = (1 + 2^(i-24)) 2^ec make a*c halfway between two floats;
  // b*d = 2^(ea+ec-m) moves it off by a little that the extended format keeps for m <= 63.
  void halfway_product(Case& k) {
    const int i = 1 + static_cast<int>(draw(23));
    const int m = 25 + static_cast<int>(draw(50));
    const int ea = static_cast<int>(draw(80)) - 40, ec = static_cast<int>(draw(80)) - 40;
    const int eb = static_cast<int>(draw(20)) - 10;
    k.a = sign() | field(ea) | 1u << (23 - i);
    k.b = sign() | field(eb);
    const std::uint32_t c = sign() | field(ec) | 1u << (i - 1);
    const std::uint32_t d = sign() | field(ea + ec - m - eb);
    if (draw(2) == 0) {
      k.c = c;
      k.d = d;
    } else {
      k.c = d;
      k.d = c;
    }
  }

  // The divisor (2^e, 2^(e-j) u) makes r = 2^-j u exact and t = 2^e (1 + 2^-2j u^2); the
  // dividend puts b*r at a few halves of the last place of a.
  void halfway_quotient(Case& k) {
    const int j = 1 + static_cast<int>(draw(40));
    const int ea = static_cast<int>(draw(120)) - 60, ec = static_cast<int>(draw(120)) - 60;
    const std::uint32_t a = sign() | field(ea) | static_cast<std::uint32_t>(draw(0x800000u));
    const std::uint32_t b = sign() | field(ea - 24 + j) | short_fraction();
    const std::uint32_t c = sign() | field(ec);
    const std::uint32_t d = sign() | field(ec - j) | short_fraction();
    k = draw(2) == 0 ? Case{a, b, c, d} : Case{b, a, d, c};
  }

  // c about half the last place of a: the sum lands on, just above or just below a tie.
  void halfway_sum(Case& k) {
    const int ea = static_cast<int>(draw(250)) - 125;
    k.a = sign() | field(ea) | static_cast<std::uint32_t>(draw(0x800000u));
    k.b = sign() | field(ea - 24 - static_cast<int>(draw(3))) | short_fraction();
    k.c = sign() | field(ea - 24 + static_cast<int>(draw(2))) | short_fraction();
    k.d = sign() | field(ea - static_cast<int>(draw(30))) |
          static_cast<std::uint32_t>(draw(0x800000u));
  }

  // Voltages of magnitude 0.9 to 1.1 at angles up to 40 degrees either way; line admittances of
  // magnitude 0.1 to 100 and their quotients; powers of a few per unit.
  void operating_point(Case& k) {
    std::uniform_real_distribution<float> magnitude(0.9f, 1.1f), angle(-0.7f, 0.7f);
    std::uniform_real_distribution<float> admittance(-100.0f, 100.0f), power(-3.0f, 3.0f);
    const auto voltage = [&](std::uint32_t& re, std::uint32_t& im) {
      const float m = magnitude(rng_), t = angle(rng_);
      re = std::bit_cast<std::uint32_t>(m * std::cos(t));
      im = std::bit_cast<std::uint32_t>(m * std::sin(t));
    };
    switch (draw(3)) {
    case 0:
      voltage(k.a, k.b);
      voltage(k.c, k.d);
      break;
    case 1:
      k.a = std::bit_cast<std::uint32_t>(admittance(rng_));
      k.b = std::bit_cast<std::uint32_t>(admittance(rng_) * 0.1f);
      voltage(k.c, k.d);
      break;
    default:
      k.a = std::bit_cast<std::uint32_t>(power(rng_));
      k.b = std::bit_cast<std::uint32_t>(power(rng_));
      k.c = std::bit_cast<std::uint32_t>(admittance(rng_));
      k.d = std::bit_cast<std::uint32_t>(admittance(rng_));
      break;
    }
    if (draw(4) == 0)
      k.b = sign();  // a real operand, (x, +0) or (x, -0)
  }

  std::mt19937_64 rng_;
};

}  // namespace lf::differential
