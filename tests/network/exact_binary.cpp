/*
 * Does binary floating-point arithmetic on exact integers held in 32-bit limbs. Adding,
 * multiplying or dividing two Binary values builds the significand with the Natural operators,
 * exactly for sums and products and truncated for quotients, and then leaves precision, subnormals
 * and overflow to round. Bit patterns enter through from_binary32 and leave through to_binary32,
 * which needs a value already rounded to that format. Infinities can come out of round, but the
 * arithmetic does not accept them as operands. A failed check prints its reason and aborts, so it
 * cannot turn into a wrong bit pattern that a comparison might accept.
 */
#include "exact_binary.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

namespace lf::exact {

namespace {
[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "exact_binary: %s\n", what);
  std::abort();
}
}  // namespace

Natural::Natural(std::uint64_t v) {
  resize(2);
  limbs_[0] = static_cast<std::uint32_t>(v);
  limbs_[1] = static_cast<std::uint32_t>(v >> 32);
  trim();
}

// Only moves the length and writes no limb. Growing therefore exposes zeros, provided the limbs
// above the old length were left zero.
void Natural::resize(int n) {
  if (n > kLimbs)
    broken("Natural too long");
  size_ = n;
}

// Restores the non-zero top limb after an operation that reserved room it may not have filled.
// Zero ends with length 0. compare and bit_length give wrong answers on an untrimmed number.
void Natural::trim() {
  while (size_ > 0 && limbs_[static_cast<std::size_t>(size_ - 1)] == 0)
    --size_;
}

int Natural::bit_length() const {
  if (size_ == 0)
    return 0;
  return 32 * (size_ - 1) + std::bit_width(limbs_[static_cast<std::size_t>(size_ - 1)]);
}

// Bits past the top read as zero, so round may ask for the bit just above the significand.
bool Natural::bit(int i) const {
  return i / 32 < size_ && ((limbs_[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1u) != 0;
}

bool Natural::any_below(int i) const {
  const int whole = std::min(i / 32, size_);
  for (int k = 0; k < whole; ++k) {
    if (limbs_[static_cast<std::size_t>(k)] != 0)
      return true;
  }
  // With every used limb already examined there may be no limb at this index, so the partial mask
  // must not be applied. For i = 40 the loop covers limb 0 and the mask covers the low 8 bits of
  // limb 1.
  if (whole == size_ || i % 32 == 0)
    return false;
  return (limbs_[static_cast<std::size_t>(whole)] & ((1u << (i % 32)) - 1u)) != 0;
}

Natural Natural::shifted_left(int n) const {
  if (is_zero())
    return {};
  Natural r;
  const int whole = n / 32;
  const int part = n % 32;
  r.resize(whole + size_ + (part != 0 ? 1 : 0));
  for (int k = 0; k < size_; ++k) {
    const std::uint64_t v = static_cast<std::uint64_t>(limbs_[static_cast<std::size_t>(k)]) << part;
    // The low half is merged with OR because the previous step has already stored its spilled high
    // bits in this limb.
    r.limbs_[static_cast<std::size_t>(whole + k)] |= static_cast<std::uint32_t>(v);
    // A shift by whole limbs spills nothing, and no extra limb was reserved for it, so this write
    // could otherwise fall past the end of the array.
    if (part != 0)
      r.limbs_[static_cast<std::size_t>(whole + k + 1)] = static_cast<std::uint32_t>(v >> 32);
  }
  r.trim();
  return r;
}

Natural Natural::shifted_right(int n) const {
  const int whole = n / 32;
  if (whole >= size_)
    return {};
  const int part = n % 32;
  Natural r;
  r.resize(size_ - whole);
  for (int k = 0; k < r.size_; ++k) {
    std::uint64_t v = limbs_[static_cast<std::size_t>(whole + k)];
    if (whole + k + 1 < size_) {
      v |= static_cast<std::uint64_t>(limbs_[static_cast<std::size_t>(whole + k + 1)]) << 32;
    }
    r.limbs_[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(v >> part);
  }
  r.trim();
  return r;
}

// Limbs above size_ are zero, so every operation may read up to the longer operand's length.
Natural operator+(const Natural& x, const Natural& y) {
  Natural r;
  const int n = std::max(x.size_, y.size_);
  r.resize(std::min(n + 1, Natural::kLimbs));
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    const std::uint64_t s = carry + x.limbs_[k] + y.limbs_[k];
    r.limbs_[k] = static_cast<std::uint32_t>(s);
    carry = s >> 32;
  }
  // The extra limb is claimed again here because the first resize was capped at kLimbs. A carry
  // out of a full-length sum thus aborts instead of being dropped.
  if (carry != 0) {
    r.resize(n + 1);
    r.limbs_[static_cast<std::size_t>(n)] = static_cast<std::uint32_t>(carry);
  }
  r.trim();
  return r;
}

Natural operator-(const Natural& x, const Natural& y) {
  if (compare(x, y) < 0)
    broken("negative difference");
  Natural r = x;
  std::uint32_t borrow = 0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(r.size_); ++k) {
    // Held in 64 bits because a limb of 0xffffffff plus a borrow is 2^32, which would wrap to 0
    // and lose the borrow.
    const std::uint64_t yk = std::uint64_t{y.limbs_[k]} + borrow;
    borrow = r.limbs_[k] < yk ? 1u : 0u;
    r.limbs_[k] = static_cast<std::uint32_t>(r.limbs_[k] - yk);
  }
  r.trim();
  return r;
}

Natural operator*(const Natural& x, const Natural& y) {
  if (x.is_zero() || y.is_zero())
    return {};
  Natural r;
  r.resize(x.size_ + y.size_);
  for (std::size_t i = 0; i < static_cast<std::size_t>(x.size_); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(y.size_); ++j) {
      // Cannot overflow: with all three limbs and the carry at 2^32 - 1 the total is exactly 2^64
      // - 1.
      const std::uint64_t t = std::uint64_t{x.limbs_[i]} * y.limbs_[j] + r.limbs_[i + j] + carry;
      r.limbs_[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    // Plain assignment is enough, since no earlier row has reached this limb.
    r.limbs_[i + static_cast<std::size_t>(y.size_)] = static_cast<std::uint32_t>(carry);
  }
  r.trim();
  return r;
}

int compare(const Natural& x, const Natural& y) {
  if (x.size_ != y.size_)
    return x.size_ < y.size_ ? -1 : 1;
  for (std::size_t k = static_cast<std::size_t>(x.size_); k-- > 0;) {
    if (x.limbs_[k] != y.limbs_[k])
      return x.limbs_[k] < y.limbs_[k] ? -1 : 1;
  }
  return 0;
}

// Long division from the top bit of x down. The outputs are cleared before x and y are read, so
// neither may be the same object as an operand.
void divide(const Natural& x, const Natural& y, Natural& quotient, Natural& remainder) {
  if (y.is_zero())
    broken("division by zero");
  const int n = x.bit_length();
  quotient = Natural{};
  quotient.resize(n / 32 + 1);
  // The remainder stays below 2y, so it needs one limb more than y; worked in place.
  remainder = Natural{};
  remainder.resize(y.size_ + 1);
  const std::size_t m = static_cast<std::size_t>(remainder.size_);
  std::uint32_t* r = remainder.limbs_.data();
  for (int i = n - 1; i >= 0; --i) {
    std::uint32_t carry = x.bit(i) ? 1u : 0u;
    for (std::size_t k = 0; k < m; ++k) {
      const std::uint32_t out = r[k] >> 31;
      r[k] = r[k] << 1 | carry;
      carry = out;
    }
    // If no limb differs the remainder equals y, and y must still be subtracted, hence the initial
    // true.
    bool at_least_y = true;
    for (std::size_t k = m; k-- > 0;) {
      if (r[k] != y.limbs_[k]) {
        at_least_y = r[k] > y.limbs_[k];
        break;
      }
    }
    if (!at_least_y)
      continue;
    std::uint32_t borrow = 0;
    for (std::size_t k = 0; k < m; ++k) {
      const std::uint64_t yk = std::uint64_t{y.limbs_[k]} + borrow;
      borrow = r[k] < yk ? 1u : 0u;
      r[k] = static_cast<std::uint32_t>(r[k] - yk);
    }
    quotient.limbs_[static_cast<std::size_t>(i / 32)] |= 1u << (i % 32);
  }
  quotient.trim();
  remainder.trim();
}

Binary round(const Binary& x, const Format& f, bool inexact_below) {
  if (x.infinite)
    return x;
  if (x.is_zero()) {
    if (inexact_below)
      broken("inexact zero");
    return x;
  }
  const int length = x.significand.bit_length();
  // The larger of two needs: dropping bits beyond the precision, and raising the exponent to the
  // least one allowed. The second makes subnormals lose more bits. For 3 * 2^-151 in binary32 the
  // shift is max(2 - 24, -149 + 151) = 2.
  const long shift = std::max<long>(length - f.precision, f.least_exponent - x.exponent);
  Binary r = x;
  if (shift <= 0) {
    if (inexact_below)
      broken("too few quotient bits");
  } else {
    // Any shift past the length gives zero with a clear half bit, so capping it at length + 1
    // changes no result and keeps it within int. The exponent still uses the full shift.
    const int s = static_cast<int>(std::min<long>(shift, length + 1));
    const bool half = x.significand.bit(s - 1);
    const bool below = inexact_below || x.significand.any_below(s - 1);
    r.significand = x.significand.shifted_right(s);
    r.exponent = x.exponent + shift;
    const bool odd = r.significand.bit(0);
    // Above half rounds up, and an exact half only from an odd significand. 2^-150 is half of the
    // least binary32 subnormal with 0 kept, so it becomes zero; 3 * 2^-151 has a bit below the
    // half and becomes 2^-149.
    if (half && (below || odd))
      r.significand = r.significand + Natural(1);
    if (r.significand.bit_length() > f.precision) {
      r.significand = r.significand.shifted_right(1);  // it was 2^precision
      r.exponent += 1;
    }
  }
  if (r.significand.is_zero()) {
    // Tested after rounding, so a carry up to the limit counts as overflow. The largest binary32
    // value has 24 bits at exponent 104, and 104 + 24 = 128 is still finite.
    r.exponent = 0;
  } else if (r.exponent + r.significand.bit_length() > f.overflow_exponent) {
    r.infinite = true;
    r.significand = Natural{};
    r.exponent = 0;
  }
  return r;
}

Binary add(const Binary& x, const Binary& y, const Format& f) {
  if (x.infinite || y.infinite)
    broken("infinite operand");
  if (x.is_zero() && y.is_zero())
    return Binary{x.negative && y.negative, false, {}, 0};
  if (x.is_zero())
    return round(y, f);
  if (y.is_zero())
    return round(x, f);
  // Aligning to the smaller exponent shifts only to the left, so no bit is lost before round.
  // Zeros were dealt with above because their exponent of 0 is a placeholder and must not take
  // part.
  const long e = std::min(x.exponent, y.exponent);
  const Natural mx = x.significand.shifted_left(static_cast<int>(x.exponent - e));
  const Natural my = y.significand.shifted_left(static_cast<int>(y.exponent - e));
  Binary r;
  r.exponent = e;
  if (x.negative == y.negative) {
    r.negative = x.negative;
    r.significand = mx + my;
  } else {
    const int c = compare(mx, my);
    if (c == 0)
      return Binary{};
    r.negative = c > 0 ? x.negative : y.negative;
    r.significand = c > 0 ? mx - my : my - mx;
  }
  return round(r, f);
}

Binary subtract(const Binary& x, const Binary& y, const Format& f) {
  Binary minus_y = y;
  minus_y.negative = !y.negative;
  return add(x, minus_y, f);
}

Binary multiply(const Binary& x, const Binary& y, const Format& f) {
  if (x.infinite || y.infinite)
    broken("infinite operand");
  Binary r;
  r.negative = x.negative != y.negative;
  r.significand = x.significand * y.significand;
  // The sign of a zero product is kept, so -2 times +0 gives -0.
  r.exponent = r.significand.is_zero() ? 0 : x.exponent + y.exponent;
  return round(r, f);
}

Binary divide(const Binary& x, const Binary& y, const Format& f) {
  if (x.infinite || y.infinite)
    broken("infinite operand");
  if (y.is_zero())
    broken("zero divisor");
  Binary r;
  r.negative = x.negative != y.negative;
  if (x.is_zero())
    return r;
  // Enough quotient bits for the precision, a rounding bit and one more; the remainder says
  // whether anything lies below them.
  const int k =
      std::max(0, f.precision + 2 + y.significand.bit_length() - x.significand.bit_length());
  Natural remainder;
  // For 1/3 in binary32, k = 24 + 2 + 2 - 1 = 27 and 2^27 / 3 is 44739242, remainder 2. Dropping
  // its last two bits leaves 11184810 and what looks like a tie, which would stay at the even
  // value. The remainder flag shows it is above half, so round gives 11184811 * 2^-25.
  divide(x.significand.shifted_left(k), y.significand, r.significand, remainder);
  r.exponent = x.exponent - y.exponent - k;
  return round(r, f, !remainder.is_zero());
}

Binary from_binary32(std::uint32_t bits) {
  const std::uint32_t field = (bits >> 23) & 0xffu;
  const std::uint32_t fraction = bits & 0x7fffffu;
  if (field == 0xffu)
    broken("not a finite binary32");
  Binary r;
  r.negative = (bits >> 31) != 0;
  r.significand = Natural(field == 0 ? fraction : fraction | 0x800000u);
  // The significand is read as an integer, so the bias of 127 grows by the 23 fraction bits. 1.0
  // has field 127 and becomes 2^23 * 2^-23. Field 0 has no implicit leading bit and shares the
  // exponent of field 1.
  r.exponent = field == 0 ? -149 : static_cast<long>(field) - 150;
  if (r.significand.is_zero())
    r.exponent = 0;
  return r;
}

std::uint32_t to_binary32(const Binary& x) {
  const std::uint32_t sign = x.negative ? 0x80000000u : 0u;
  if (x.infinite)
    return sign | 0x7f800000u;
  if (x.is_zero())
    return sign;
  const int length = x.significand.bit_length();
  if (length > 24 || x.exponent < -149)
    broken("not a binary32 value");
  // Bring the leading bit to position 23, or as far as the least exponent allows.
  const long up = std::min<long>(24 - length, x.exponent + 149);
  // round may leave a short significand, so it is normalised here. The value 1 * 2^0 moves up by
  // 23 to exponent -23, giving field 127 and 0x3f800000. The value 1 * 2^-149 cannot move and is
  // written as a subnormal with field 0.
  const Natural m = x.significand.shifted_left(static_cast<int>(up));
  const long e = x.exponent - up;
  std::uint32_t v = 0;
  for (int i = 0; i < 24; ++i)
    v |= m.bit(i) ? 1u << i : 0u;
  if (m.bit_length() == 24) {
    const long field = e + 150;
    if (field < 1 || field > 254)
      broken("binary32 exponent out of range");
    return sign | static_cast<std::uint32_t>(field) << 23 | (v & 0x7fffffu);
  }
  if (e != -149)
    broken("unnormalised binary32 value");
  return sign | v;
}

// Equal magnitudes give false, as do +0 and -0 in either order.
bool magnitude_greater(std::uint32_t x, std::uint32_t y) {
  // For finite values the magnitudes order as their bit patterns without the sign.
  return (x & 0x7fffffffu) > (y & 0x7fffffffu);
}

}  // namespace lf::exact
