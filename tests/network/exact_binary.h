#pragma once
// An independent model of the complex operations for the differential test: binary floating-point
// values with an arbitrary-length integer significand, exact sums, products and quotients on
// them, and one correct rounding (to nearest, ties to even) to a chosen precision and range.
// Integer arithmetic only, so that it does not share a single rounding with the code under test.

#include <array>
#include <cstdint>

namespace lf::exact {

/// A non-negative integer below 2^(32 kLimbs), least significant 32-bit limb first.
class Natural {
 public:
  // Enough for the widest exact sum of the model: parts of extended values between about 2^-500
  // and 2^260 aligned to one exponent.
  static constexpr int kLimbs = 40;

  Natural() = default;
  explicit Natural(std::uint64_t v);

  bool is_zero() const { return size_ == 0; }
  int bit_length() const;
  bool bit(int i) const;
  /// True when any bit below bit i is set.
  bool any_below(int i) const;

  Natural shifted_left(int n) const;
  Natural shifted_right(int n) const;
  friend Natural operator+(const Natural& x, const Natural& y);
  /// Requires x >= y.
  friend Natural operator-(const Natural& x, const Natural& y);
  friend Natural operator*(const Natural& x, const Natural& y);
  friend int compare(const Natural& x, const Natural& y);
  /// Quotient and remainder, by one shift and subtraction per quotient bit.
  friend void divide(const Natural& x, const Natural& y, Natural& quotient, Natural& remainder);

 private:
  void resize(int n);
  void trim();
  std::array<std::uint32_t, kLimbs> limbs_{};
  int size_ = 0;  // limbs in use; the top one is non-zero, those above it are zero
};

/// (-1)^negative * significand * 2^exponent, or an infinity; zero carries its sign.
struct Binary {
  bool negative = false;
  bool infinite = false;
  Natural significand;
  long exponent = 0;

  bool is_zero() const { return !infinite && significand.is_zero(); }
};

/// The precision and range of a binary interchange or extended format.
struct Format {
  int precision;           // significand bits, the leading one included
  long least_exponent;     // exponent of the least subnormal
  long overflow_exponent;  // a magnitude of 2^overflow_exponent or more is an overflow
};

inline constexpr Format kBinary32{24, -149, 128};
inline constexpr Format kExtended{64, -16445, 16384};

/// Rounds exactly to nearest, ties to even; `inexact_below` says the exact value lies strictly
/// above `x` in magnitude by less than one unit of x's last bit (a quotient's non-zero remainder).
Binary round(const Binary& x, const Format& f, bool inexact_below = false);

// Exact operations on finite values, each followed by a rounding to `f`. Signs of exact zero
// results follow round to nearest: x - x = +0, (-0) + (-0) = -0.
Binary add(const Binary& x, const Binary& y, const Format& f);
Binary subtract(const Binary& x, const Binary& y, const Format& f);
Binary multiply(const Binary& x, const Binary& y, const Format& f);
/// Requires y != 0.
Binary divide(const Binary& x, const Binary& y, const Format& f);

/// The exact value of a finite binary32 bit pattern.
Binary from_binary32(std::uint32_t bits);
/// The binary32 bit pattern of a value already rounded to kBinary32.
std::uint32_t to_binary32(const Binary& x);
/// True when |x| > |y|, for finite binary32 bit patterns.
bool magnitude_greater(std::uint32_t x, std::uint32_t y);

}  // namespace lf::exact
