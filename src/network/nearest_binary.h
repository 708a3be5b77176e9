#pragma once
// from_chars for float and double on every C++ library: where the library has none for floating
// point (libc++ 19, WebAssembly's), the C library's strtof and strtod, which round as correctly,
// read the text. The program never leaves the C locale, whose decimal point is '.'.

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace lf {

/// Reads [first, last), a decimal number whole in a form both readers take, into `value`,
/// rounded to nearest, ties to even. Past the range from_chars gives result_out_of_range and
/// leaves `value` alone; the C library's reader gives the infinity, zero or subnormal itself.
template <class T>
[[nodiscard]] std::errc read_nearest(const char* first, const char* last, T& value,
                                     std::chars_format format = std::chars_format::general) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value, format).ec;
#else
  static_cast<void>(format);
  const std::string text(first, last);
  if constexpr (std::is_same_v<T, float>)
    value = std::strtof(text.c_str(), nullptr);
  else
    value = std::strtod(text.c_str(), nullptr);
  return std::errc();
#endif
}

}  // namespace lf
