#pragma once
// The extended format (64-bit significand, 15-bit exponent, round to nearest, ties to even)
// carried in integer arithmetic, for machines whose long double is another format. Every result
// has the bits the x86-64 build gives, NaNs included.
//
// Nomenclature
//   sig   significand; for a finite non-zero value its leading one is bit 63 (subnormals of the
//         format are held normalised too, their lost low bits zero)
//   exp   exponent of bit 63: the value is (-1)^neg * sig * 2^(exp - 63); kZeroExp for a zero,
//         kSpecialExp for an infinity (sig = 2^63) or a NaN (its x87 significand), and two
//         more for NaNs: kWidenedNanExp (widened from a float) and kNarrowableNanExp (below)
//
// NaNs. A NaN operand is passed on, quiet; of two, the x87 unit keeps the larger significand
// (the positive one of two equal). The x86-64 compiler carries an operation on two values widened
// from float whose result goes straight to float in SSE instead, which keeps its first operand's
// NaN (of a sum, whichever the compiler put first; here the left one): such a result
// (kNarrowableNanExp) holds the float that SSE gives in the low bits of its significand, which
// NaNs widened from float leave zero. No report shows which of two NaNs it was. An invalid
// operation gives the x87 default NaN, negative with significand 0xC000000000000000 (0xffc00000 as
// a float).

#include <bit>
#include <cstdint>
#include <limits>

namespace lf {

class SoftExtended {
 public:
  /// +0.
  constexpr SoftExtended() = default;
  /// Exact, as the hardware widens: a signalling NaN comes out quiet.
  constexpr SoftExtended(float x);  // implicit, as long double's widening is
  /// Exact.
  explicit SoftExtended(double x);
  /// One rounding to nearest, ties to even; overflow to an infinity, gradual underflow.
  explicit operator float() const;

  friend SoftExtended operator+(SoftExtended x, SoftExtended y) { return add(x, y, y.neg_); }
  friend SoftExtended operator-(SoftExtended x, SoftExtended y) { return add(x, y, !y.neg_); }
  friend SoftExtended operator*(SoftExtended x, SoftExtended y);
  friend SoftExtended operator/(SoftExtended x, SoftExtended y);
  friend SoftExtended operator-(SoftExtended x);
  friend SoftExtended fabs(SoftExtended x);
  /// False when either is a NaN; -0 == +0.
  friend bool operator>(SoftExtended x, SoftExtended y);
  friend bool operator<(SoftExtended x, SoftExtended y) { return y > x; }
  friend bool operator==(SoftExtended x, SoftExtended y);

  /// The x87 80-bit layout, for comparing with the hardware: sign and biased exponent, and the
  /// significand with its explicit leading bit.
  struct Encoding {
    std::uint16_t sign_exponent;
    std::uint64_t significand;
  };
  [[nodiscard]] Encoding encoding() const;
  [[nodiscard]] static SoftExtended from_encoding(Encoding e);

  [[nodiscard]] bool is_nan() const {
    return exp_ > kSpecialExp || (exp_ == kSpecialExp && (sig_ << 1) != 0);
  }

 private:
  __extension__ typedef unsigned __int128 Wide;

  static constexpr std::int32_t kZeroExp = -(1 << 30);
  static constexpr std::int32_t kSpecialExp = 1 << 30;
  static constexpr std::int32_t kWidenedNanExp = kSpecialExp + 1;
  static constexpr std::int32_t kNarrowableNanExp = kSpecialExp + 2;
  static constexpr std::int32_t kMinNormalExp = -16382;
  static constexpr std::int32_t kMaxExp = 16383;
  static constexpr std::uint64_t kLead = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kQuiet = std::uint64_t{1} << 62;

  constexpr SoftExtended(bool neg, std::int32_t exp, std::uint64_t sig)
      : sig_(sig), exp_(exp), neg_(neg) {}

  [[nodiscard]] bool finite_nonzero() const { return exp_ > kZeroExp && exp_ < kSpecialExp; }

  static int leading_zeros(Wide s) {
    const auto hi = static_cast<std::uint64_t>(s >> 64);
    return hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<std::uint64_t>(s));
  }

  // The value (-1)^neg * s * 2^(exp - 127), bit 127 of s set, rounded once to the format.
  static SoftExtended round(bool neg, std::int32_t exp, Wide s) {
    if (exp >= kMinNormalExp && exp <= kMaxExp) [[likely]] {
      auto hi = static_cast<std::uint64_t>(s >> 64);
      const auto lo = static_cast<std::uint64_t>(s);
      if (lo > kLead - (hi & 1)) {  // above half, or half with hi odd
        if (++hi == 0) {
          hi = kLead;
          if (++exp > kMaxExp)
            return infinity(neg);
        }
      }
      return {neg, exp, hi};
    }
    return round_outside(neg, exp, s);
  }
  static SoftExtended round_outside(bool neg, std::int32_t exp, Wide s);
  static constexpr SoftExtended infinity(bool neg) { return {neg, kSpecialExp, kLead}; }
  static constexpr SoftExtended default_nan() { return {true, kSpecialExp, kLead | kQuiet}; }

  static SoftExtended add(SoftExtended x, SoftExtended y, bool yneg) {
    if (x.exp_ < kSpecialExp && y.exp_ < kSpecialExp) [[likely]] {
      // A zero operand (frequent: the calculation's matrices are sparse) gives the other.
      if (y.exp_ == kZeroExp)
        return {x.neg_ && (yneg || x.exp_ != kZeroExp), x.exp_, x.sig_};
      if (x.exp_ == kZeroExp)
        return {yneg, y.exp_, y.sig_};
      const bool y_bigger = x.exp_ < y.exp_ || (x.exp_ == y.exp_ && x.sig_ < y.sig_);
      const SoftExtended& big = y_bigger ? y : x;
      const SoftExtended& small = y_bigger ? x : y;
      const bool neg = y_bigger ? yneg : x.neg_;
      const auto d = static_cast<std::uint32_t>(big.exp_ - small.exp_);
      const Wide b = Wide{big.sig_} << 64;
      // The smaller one aligned below it; bits shifted out of 128 only mark the value as above
      // what is kept (64 guard bits below the last kept bit).
      const std::uint64_t m = small.sig_;
      Wide a;
      if (d < 64)
        a = Wide{m} << (64 - d);
      else if (d < 128)
        a = Wide{(m >> (d - 64)) | static_cast<std::uint64_t>((m << (127 - d) << 1) != 0)};
      else
        a = 1;
      std::int32_t exp = big.exp_;
      Wide s;
      if (x.neg_ == yneg) {
        s = b + a;
        if (s < b) {  // carry out of bit 127
          s = (s >> 1) | (s & 1) | (Wide{1} << 127);
          ++exp;
        }
      } else {
        s = b - a;
        if (s == 0)
          return {};  // exact cancellation: +0
        const int lz = leading_zeros(s);
        s <<= lz;
        exp -= lz;
      }
      return round(neg, exp, s);
    }
    return add_special(x, y, yneg);
  }
  static SoftExtended add_special(SoftExtended x, SoftExtended y, bool yneg);
  static SoftExtended multiply_special(SoftExtended x, SoftExtended y);
  static SoftExtended divide_special(SoftExtended x, SoftExtended y);
  static SoftExtended nan_of(SoftExtended x, SoftExtended y);
  [[nodiscard]] SoftExtended plain() const;
  [[nodiscard]] float float_outside() const;

  friend SoftExtended atan2_extended(float y, float x);

  std::uint64_t sig_ = 0;
  std::int32_t exp_ = kZeroExp;
  bool neg_ = false;
};

constexpr SoftExtended::SoftExtended(float x) {
  const auto u = std::bit_cast<std::uint32_t>(x);
  neg_ = (u >> 31) != 0;
  const std::uint32_t field = (u >> 23) & 0xff;
  const std::uint64_t fraction = u & 0x7fffffu;
  if (field - 1 < 254) {
    sig_ = kLead | fraction << 40;
    exp_ = static_cast<std::int32_t>(field) - 127;
  } else if (field == 0) {
    if (fraction != 0) {
      const int lz = std::countl_zero(fraction);
      sig_ = fraction << lz;
      exp_ = -149 + (63 - lz);
    }
  } else if (fraction == 0) {
    exp_ = kSpecialExp;
    sig_ = kLead;
  } else {
    exp_ = kWidenedNanExp;
    sig_ = kLead | kQuiet | fraction << 40;
  }
}

inline SoftExtended operator*(SoftExtended x, SoftExtended y) {
  if (x.exp_ < SoftExtended::kSpecialExp && y.exp_ < SoftExtended::kSpecialExp) [[likely]] {
    if (x.sig_ == 0 || y.sig_ == 0)
      return {x.neg_ != y.neg_, SoftExtended::kZeroExp, 0};
    SoftExtended::Wide p = SoftExtended::Wide{x.sig_} * y.sig_;  // in [2^126, 2^128)
    std::int32_t exp = x.exp_ + y.exp_;
    if ((p >> 127) != 0)
      ++exp;
    else
      p <<= 1;
    return SoftExtended::round(x.neg_ != y.neg_, exp, p);
  }
  return SoftExtended::multiply_special(x, y);
}

inline SoftExtended operator/(SoftExtended x, SoftExtended y) {
  if (x.finite_nonzero() && y.finite_nonzero()) [[likely]] {
    // A 64-bit quotient q and remainder r of the significands; r against y.sig_ / 2 then gives
    // the rounding: exactly half, or below or above it.
    const std::uint64_t b = y.sig_;
    std::int32_t exp = x.exp_ - y.exp_;
    SoftExtended::Wide n = SoftExtended::Wide{x.sig_} << 63;
    if (x.sig_ < b) {
      n <<= 1;
      --exp;
    }
    const auto q = static_cast<std::uint64_t>(n / b);
    const auto r = static_cast<std::uint64_t>(n - SoftExtended::Wide{q} * b);
    std::uint64_t below = 0;
    if (r != 0) {
      below = r > b - r    ? 0xC000000000000000u
              : r == b - r ? SoftExtended::kLead
                           : 0x4000000000000000u;
    }
    return SoftExtended::round(x.neg_ != y.neg_, exp, SoftExtended::Wide{q} << 64 | below);
  }
  return SoftExtended::divide_special(x, y);
}

inline SoftExtended::operator float() const {
  if (exp_ >= -126 && exp_ <= 127) [[likely]] {
    // The exponent field plus the significand with its leading one: a carry of the rounding
    // runs into the exponent, up to the infinity.
    std::uint32_t u =
        (static_cast<std::uint32_t>(exp_ + 126) << 23) + static_cast<std::uint32_t>(sig_ >> 40);
    const std::uint64_t rest = sig_ & ((std::uint64_t{1} << 40) - 1);
    const std::uint64_t half = std::uint64_t{1} << 39;
    if (rest > half || (rest == half && (u & 1) != 0))
      ++u;
    return std::bit_cast<float>(u | static_cast<std::uint32_t>(neg_) << 31);
  }
  if (exp_ == kZeroExp)
    return std::bit_cast<float>(static_cast<std::uint32_t>(neg_) << 31);
  return float_outside();
}

inline SoftExtended operator-(SoftExtended x) {
  SoftExtended y = x.exp_ == SoftExtended::kNarrowableNanExp ? x.plain() : x;
  y.neg_ = !y.neg_;
  return y;
}

inline SoftExtended fabs(SoftExtended x) {
  SoftExtended y = x.exp_ == SoftExtended::kNarrowableNanExp ? x.plain() : x;
  y.neg_ = false;
  return y;
}

inline bool operator>(SoftExtended x, SoftExtended y) {
  if (x.is_nan() || y.is_nan())
    return false;
  if (x.exp_ == SoftExtended::kZeroExp && y.exp_ == SoftExtended::kZeroExp)
    return false;
  if (x.neg_ != y.neg_)
    return y.neg_;
  const bool larger = x.exp_ > y.exp_ || (x.exp_ == y.exp_ && x.sig_ > y.sig_);
  const bool smaller = x.exp_ < y.exp_ || (x.exp_ == y.exp_ && x.sig_ < y.sig_);
  return x.neg_ ? smaller : larger;
}

inline bool operator==(SoftExtended x, SoftExtended y) {
  if (x.is_nan() || y.is_nan())
    return false;
  if (x.exp_ == SoftExtended::kZeroExp && y.exp_ == SoftExtended::kZeroExp)
    return true;
  return x.neg_ == y.neg_ && x.exp_ == y.exp_ && x.sig_ == y.sig_;
}

/// atan2(y, x) rounded once to the extended format, from a double-double evaluation (about 104
/// correct bits); the special cases and NaNs as the x87 unit gives them.
SoftExtended atan2_extended(float y, float x);

/// atan2(y, x) of two doubles in binary64, from the same double-double evaluation: the same bits
/// on every machine, whatever its C library's atan2 gives. The signed zeros and infinities as
/// atan2's; a NaN operand gives the default quiet NaN.
double atan2_binary64(double y, double x);

/// hypot(a, b) of two floats in binary64, with the bits of the x86-64 C library's.
double hypot_binary64(float a, float b);
/// hypot_binary64 rounded to float; a NaN keeps its sign and payload on every machine.
float hypot_float(float a, float b);

}  // namespace lf

template <>
struct std::numeric_limits<lf::SoftExtended> {
  static constexpr bool is_specialized = true;
  static constexpr int radix = 2;
  static constexpr int digits = 64;
  static constexpr int min_exponent = -16381;
  static constexpr int max_exponent = 16384;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_denorm_loss = false;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
};
