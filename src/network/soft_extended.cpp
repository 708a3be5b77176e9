// The software extended format (soft_extended.h): its conversions and special cases.

#include "network/soft_extended.h"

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

}  // namespace lf
