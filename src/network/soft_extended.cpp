#include "network/soft_extended.h"

#include <cmath>
#include <limits>

namespace lf {

SoftExtended::SoftExtended(double x) {
  const auto u = std::bit_cast<std::uint64_t>(x);
  neg_ = (u >> 63) != 0;
  const std::uint64_t field = (u >> 52) & 0x7ff;
  const std::uint64_t fraction = u & ((std::uint64_t{1} << 52) - 1);
  if (field - 1 < 2046) {
    sig_ = kLead | fraction << 11;
    exp_ = static_cast<std::int32_t>(field) - 1023;
  } else if (field == 0) {
    if (fraction != 0) {
      const int lz = std::countl_zero(fraction);
      sig_ = fraction << lz;
      exp_ = -1074 + (63 - lz);
    }
  } else {
    exp_ = kSpecialExp;
    sig_ = fraction == 0 ? kLead : kLead | kQuiet | fraction << 11;
  }
}

SoftExtended SoftExtended::round_outside(bool neg, std::int32_t exp, Wide s) {
  if (exp > kMaxExp)
    return infinity(neg);
  // Below the normal range: keep the bits down to the least subnormal, 2^(kMinNormalExp - 63).
  const std::int32_t drop = kMinNormalExp - exp + 64;
  std::uint64_t kept = 0;
  bool up = false;
  if (drop == 128) {
    up = s > Wide{1} << 127;
  } else if (drop < 128) {
    kept = static_cast<std::uint64_t>(s >> drop);
    const Wide rest = s << (128 - drop);
    up = rest > Wide{1} << 127 || (rest == Wide{1} << 127 && (kept & 1) != 0);
  }
  kept += up;
  if (kept == 0)
    return {neg, kZeroExp, 0};
  const int lz = std::countl_zero(kept);
  return {neg, kMinNormalExp - lz, kept << lz};
}

SoftExtended SoftExtended::plain() const {
  if (exp_ == kNarrowableNanExp)
    return {neg_, kSpecialExp, sig_ & ~std::uint64_t{0xffffffffu}};
  if (exp_ == kWidenedNanExp)
    return {neg_, kSpecialExp, sig_};
  return *this;
}

SoftExtended SoftExtended::nan_of(SoftExtended x, SoftExtended y) {
  const SoftExtended px = x.plain(), py = y.plain();
  if (!(px.is_nan() && py.is_nan())) {
    const SoftExtended& n = px.is_nan() ? px : py;
    return {n.neg_, kSpecialExp, n.sig_ | kQuiet};
  }
  const std::uint64_t sx = px.sig_ | kQuiet, sy = py.sig_ | kQuiet;
  SoftExtended r = sx > sy   ? SoftExtended{px.neg_, kSpecialExp, sx}
                   : sy > sx ? SoftExtended{py.neg_, kSpecialExp, sy}
                             : SoftExtended{px.neg_ && py.neg_, kSpecialExp, sx};
  if (x.exp_ == kWidenedNanExp && y.exp_ == kWidenedNanExp) {
    // SSE keeps the first; both significands have their low 40 bits zero.
    r.sig_ |= static_cast<std::uint32_t>(px.neg_) << 31 | 0x7fc00000u | ((sx >> 40) & 0x7fffff);
    r.exp_ = kNarrowableNanExp;
  }
  return r;
}

SoftExtended SoftExtended::add_special(SoftExtended x, SoftExtended y, bool yneg) {
  if (x.is_nan() || y.is_nan())
    return nan_of(x, y);
  const bool x_inf = x.exp_ == kSpecialExp, y_inf = y.exp_ == kSpecialExp;
  if (x_inf && y_inf)
    return x.neg_ == yneg ? infinity(yneg) : default_nan();
  if (x_inf)
    return infinity(x.neg_);
  if (y_inf)
    return infinity(yneg);
  const bool x_zero = x.exp_ == kZeroExp, y_zero = y.exp_ == kZeroExp;
  if (x_zero && y_zero)
    return {x.neg_ && yneg, kZeroExp, 0};  // round to nearest: -0 only from -0 + -0
  if (x_zero)
    return {yneg, y.exp_, y.sig_};
  return {x.neg_, x.exp_, x.sig_};
}

SoftExtended SoftExtended::multiply_special(SoftExtended x, SoftExtended y) {
  if (x.is_nan() || y.is_nan())
    return nan_of(x, y);
  const bool neg = x.neg_ != y.neg_;
  const bool x_zero = x.exp_ == kZeroExp, y_zero = y.exp_ == kZeroExp;
  if (x.exp_ == kSpecialExp || y.exp_ == kSpecialExp)
    return x_zero || y_zero ? default_nan() : infinity(neg);
  return {neg, kZeroExp, 0};
}

SoftExtended SoftExtended::divide_special(SoftExtended x, SoftExtended y) {
  if (x.is_nan() || y.is_nan())
    return nan_of(x, y);
  const bool neg = x.neg_ != y.neg_;
  const bool x_inf = x.exp_ == kSpecialExp, y_inf = y.exp_ == kSpecialExp;
  const bool x_zero = x.exp_ == kZeroExp, y_zero = y.exp_ == kZeroExp;
  if ((x_inf && y_inf) || (x_zero && y_zero))
    return default_nan();
  if (x_inf || y_zero)
    return infinity(neg);
  return {neg, kZeroExp, 0};
}

float SoftExtended::float_outside() const {
  const std::uint32_t sign = static_cast<std::uint32_t>(neg_) << 31;
  if (exp_ == kZeroExp)
    return std::bit_cast<float>(sign);
  if (exp_ >= kSpecialExp) {
    if (!is_nan())
      return std::bit_cast<float>(sign | 0x7f800000u);
    if (exp_ == kNarrowableNanExp)
      return std::bit_cast<float>(static_cast<std::uint32_t>(sig_));
    return std::bit_cast<float>(sign | 0x7fc00000u |
                                static_cast<std::uint32_t>((sig_ >> 40) & 0x7fffff));
  }
  if (exp_ > 127)
    return std::bit_cast<float>(sign | 0x7f800000u);
  // A float subnormal: the unit of its last bit is 2^-149.
  const std::int32_t shift = 40 + (-126 - exp_);
  std::uint32_t u = 0;
  if (shift == 64) {
    u = sig_ > kLead;
  } else if (shift < 64) {
    const auto kept = static_cast<std::uint32_t>(sig_ >> shift);
    const std::uint64_t rest = sig_ << (64 - shift);
    u = kept + (rest > kLead || (rest == kLead && (kept & 1) != 0));
  }
  return std::bit_cast<float>(sign | u);
}

SoftExtended::Encoding SoftExtended::encoding() const {
  const SoftExtended x = plain();
  const auto sign = static_cast<std::uint16_t>(x.neg_ ? 0x8000 : 0);
  if (x.exp_ == kZeroExp)
    return {sign, 0};
  if (x.exp_ == kSpecialExp)
    return {static_cast<std::uint16_t>(sign | 0x7fff), x.sig_};
  if (x.exp_ < kMinNormalExp)
    return {sign, x.sig_ >> (kMinNormalExp - x.exp_)};
  return {static_cast<std::uint16_t>(sign | (x.exp_ + 16383)), x.sig_};
}

SoftExtended SoftExtended::from_encoding(Encoding e) {
  const bool neg = (e.sign_exponent & 0x8000) != 0;
  const std::int32_t field = e.sign_exponent & 0x7fff;
  if (field == 0x7fff)
    return {neg, kSpecialExp, e.significand | kLead};
  if (e.significand == 0)
    return {neg, kZeroExp, 0};
  const int lz = std::countl_zero(e.significand);
  const std::int32_t exp = (field == 0 ? kMinNormalExp : field - 16383) - lz;
  return {neg, exp, e.significand << lz};
}

namespace {

// Double-double arithmetic: a value hi + lo with |lo| at most half an ulp of hi. Plain binary64
// operations only (no fused multiply-add), so every machine forms the same bits.
struct Dd {
  double hi, lo;
};

Dd quick_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

Dd two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Dekker's product: exact as hi + lo while nothing overflows or underflows.
Dd two_product(double a, double b) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ta = kSplit * a, tb = kSplit * b;
  const double ah = ta - (ta - a), al = a - ah;
  const double bh = tb - (tb - b), bl = b - bh;
  const double p = a * b;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Dd operator+(Dd x, Dd y) {
  Dd s = two_sum(x.hi, y.hi);
  const Dd t = two_sum(x.lo, y.lo);
  s.lo += t.hi;
  s = quick_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return quick_two_sum(s.hi, s.lo);
}

Dd operator-(Dd x) {
  return {-x.hi, -x.lo};
}

Dd operator-(Dd x, Dd y) {
  return x + -y;
}

Dd operator*(Dd x, Dd y) {
  Dd p = two_product(x.hi, y.hi);
  p.lo += x.hi * y.lo + x.lo * y.hi;
  return quick_two_sum(p.hi, p.lo);
}

Dd operator/(Dd x, Dd y) {
  const double q1 = x.hi / y.hi;
  Dd r = x - y * Dd{q1, 0.0};
  const double q2 = r.hi / y.hi;
  r = r - y * Dd{q2, 0.0};
  const double q3 = r.hi / y.hi;
  return quick_two_sum(q1, q2) + Dd{q3, 0.0};
}

constexpr Dd kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr Dd kHalfPi{kPi.hi / 2, kPi.lo / 2};
constexpr Dd kQuarterPi{kPi.hi / 4, kPi.lo / 4};

// atan(k/64), k = 0..64, to about 106 bits as hi + lo.
// clang-format off
constexpr Dd kAtanTable[65] = {
  {0x0.0p+0, 0x0.0p+0},  // 0/64
  {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61},  // 1/64
  {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},  // 2/64
  {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},  // 3/64
  {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},  // 4/64
  {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},  // 5/64
  {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},  // 6/64
  {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},  // 7/64
  {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},  // 8/64
  {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},  // 9/64
  {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},  // 10/64
  {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},  // 11/64
  {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},  // 12/64
  {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},  // 13/64
  {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},  // 14/64
  {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},  // 15/64
  {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},  // 16/64
  {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},  // 17/64
  {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},  // 18/64
  {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},  // 19/64
  {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},  // 20/64
  {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},  // 21/64
  {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},  // 22/64
  {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56},  // 23/64
  {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},  // 24/64
  {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},  // 25/64
  {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},  // 26/64
  {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},  // 27/64
  {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},  // 28/64
  {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56},  // 29/64
  {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},  // 30/64
  {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},  // 31/64
  {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},  // 32/64
  {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},  // 33/64
  {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},  // 34/64
  {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},  // 35/64
  {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},  // 36/64
  {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},  // 37/64
  {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},  // 38/64
  {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},  // 39/64
  {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},  // 40/64
  {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},  // 41/64
  {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},  // 42/64
  {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},  // 43/64
  {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},  // 44/64
  {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},  // 45/64
  {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},  // 46/64
  {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},  // 47/64
  {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},  // 48/64
  {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},  // 49/64
  {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},  // 50/64
  {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56},  // 51/64
  {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},  // 52/64
  {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},  // 53/64
  {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},  // 54/64
  {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},  // 55/64
  {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},  // 56/64
  {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},  // 57/64
  {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},  // 58/64
  {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},  // 59/64
  {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},  // 60/64
  {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},  // 61/64
  {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},  // 62/64
  {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},  // 63/64
  {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},  // 64/64
};
// clang-format on

// atan(t) for 0 <= t <= 1:
//   c = k/64 nearest t, u = (t - c) / (1 + t c), |u| < 2^-7
//   atan t = atan c + u (1 - u^2/3 + u^4/5 - ... - u^14/15)   (the next term is below 2^-114 u)
Dd atan_unit(Dd t) {
  const int k = static_cast<int>(t.hi * 64.0 + 0.5);
  const double c = k / 64.0;
  const Dd u = (t - Dd{c, 0.0}) / (Dd{1.0, 0.0} + t * Dd{c, 0.0});
  const Dd z = u * u;
  // The terms below 2^-56 in binary64; the others in double-double.
  const double tail = 1.0 / 9 + z.hi * (-1.0 / 11 + z.hi * (1.0 / 13 + z.hi * (-1.0 / 15)));
  Dd p{tail, 0.0};
  p = Dd{-0x1.2492492492492p-3, -0x1.2492492492492p-57} + z * p;  // -1/7
  p = Dd{0x1.999999999999ap-3, -0x1.999999999999ap-57} + z * p;   // 1/5
  p = Dd{-0x1.5555555555555p-2, -0x1.5555555555555p-56} + z * p;  // -1/3
  p = Dd{1.0, 0.0} + z * p;
  return kAtanTable[k] + u * p;
}

SoftExtended to_extended(Dd x) {
  return SoftExtended(x.hi) + SoftExtended(x.lo);  // both exact: one rounding of the sum
}

}  // namespace

SoftExtended atan2_extended(float y, float x) {
  const SoftExtended ey(y), ex(x);
  if (ey.is_nan() || ex.is_nan()) {
    // fpatan keeps a NaN as the x87 unit does; its result never goes straight to float.
    return SoftExtended::nan_of(ey, ex).plain();
  }
  const bool y_neg = std::signbit(y), x_neg = std::signbit(x);
  const double ay = std::fabs(static_cast<double>(y)), ax = std::fabs(static_cast<double>(x));
  Dd r;
  if (std::isinf(ay)) {
    r = std::isinf(ax) ? (x_neg ? kHalfPi + kQuarterPi : kQuarterPi) : kHalfPi;
  } else if (std::isinf(ax)) {
    r = x_neg ? kPi : Dd{0.0, 0.0};
  } else if (ay == 0.0) {
    r = x_neg ? kPi : Dd{0.0, 0.0};
  } else if (ax == 0.0) {
    r = kHalfPi;
  } else {
    r = ay <= ax ? atan_unit(Dd{ay, 0.0} / Dd{ax, 0.0})
                 : kHalfPi - atan_unit(Dd{ax, 0.0} / Dd{ay, 0.0});
    if (x_neg)
      r = kPi - r;
  }
  if (y_neg)
    r = -r;
  return to_extended(r);
}

double atan2_binary64(double y, double x) {
  if (std::isnan(y) || std::isnan(x))
    return std::numeric_limits<double>::quiet_NaN();
  const bool y_neg = std::signbit(y), x_neg = std::signbit(x);
  const double ay = std::fabs(y), ax = std::fabs(x);
  Dd r;
  if (std::isinf(ay)) {
    r = std::isinf(ax) ? (x_neg ? kHalfPi + kQuarterPi : kQuarterPi) : kHalfPi;
  } else if (std::isinf(ax) || ay == 0.0) {
    r = x_neg ? kPi : Dd{0.0, 0.0};
  } else if (ax == 0.0) {
    r = kHalfPi;
  } else if (ay <= ax * 0x1p-60) {
    // atan t = t to binary64 here; the double-double quotient could underflow in its product.
    r = x_neg ? kPi : Dd{ay / ax, 0.0};
  } else if (ax <= ay * 0x1p-60) {
    r = kHalfPi;
  } else {
    // Within 2^60 of each other: a common power of two keeps Dekker's products in range.
    const double scale = ax > 0x1p900 || ay > 0x1p900     ? 0x1p-512
                         : ax < 0x1p-900 || ay < 0x1p-900 ? 0x1p512
                                                          : 1.0;
    const Dd sy{ay * scale, 0.0}, sx{ax * scale, 0.0};
    r = ay <= ax ? atan_unit(sy / sx) : kHalfPi - atan_unit(sx / sy);
    if (x_neg)
      r = kPi - r;
  }
  // hi is the sum rounded to nearest.
  return y_neg ? -r.hi : r.hi;
}

namespace {

// The hypotenuse of two finite floats in the form of the x86-64 C library, which is not always
// the correctly rounded one:
//   h = sqrt(ax^2 + ay^2), then one correction by the residual, formed without a fused
//   multiply-add, split by whether ay is above h/2:
//     h <= 2 ay:  delta = h - ay, t1 = ax (2 delta - ax), t2 = (delta - 2 (ax - ay)) delta
//     otherwise:  delta = h - ax, t1 = 2 delta (ax - 2 ay), t2 = (4 delta - ay) ay + delta^2
//   h - (t1 + t2) / (2 h)
// Every step is one binary64 operation (the square root is correctly rounded everywhere), so
// every machine forms the same bits. The squares of floats are exact, and nothing of two
// floats overflows or underflows there.
double hypot_finite(float a, float b) {
  const double x = std::fabs(static_cast<double>(a)), y = std::fabs(static_cast<double>(b));
  const double ax = x < y ? y : x, ay = x < y ? x : y;
  if (ay <= ax * 0x1p-54)
    return ax + ay;
  double h = std::sqrt(ax * ax + ay * ay);
  double t1, t2;
  if (h <= 2.0 * ay) {
    const double delta = h - ay;
    t1 = ax * (2.0 * delta - ax);
    t2 = (delta - 2.0 * (ax - ay)) * delta;
  } else {
    const double delta = h - ax;
    t1 = 2.0 * delta * (ax - 2.0 * ay);
    t2 = (4.0 * delta - ay) * ay + delta * delta;
  }
  h -= (t1 + t2) / (2.0 * h);
  return h;
}

// The first NaN of the two, as a float: quiet, its sign and payload kept.
std::uint32_t first_nan(float a, float b) {
  return std::bit_cast<std::uint32_t>(std::isnan(a) ? a : b) | 0x00400000u;
}

}  // namespace

double hypot_binary64(float a, float b) {
  if (std::isinf(a) || std::isinf(b))
    return HUGE_VAL;
  if (std::isnan(a) || std::isnan(b)) {
    // Built from the bits: some machines' conversions do not keep a NaN's sign and payload.
    const std::uint32_t u = first_nan(a, b);
    return std::bit_cast<double>(std::uint64_t{u >> 31} << 63 | 0x7ff8000000000000u |
                                 std::uint64_t{u & 0x3fffffu} << 29);
  }
  return hypot_finite(a, b);
}

float hypot_float(float a, float b) {
  if (std::isinf(a) || std::isinf(b))
    return HUGE_VALF;
  if (std::isnan(a) || std::isnan(b))
    return std::bit_cast<float>(first_nan(a, b));
  return static_cast<float>(hypot_finite(a, b));
}

}  // namespace lf
