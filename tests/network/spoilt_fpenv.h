#pragma once
// A floating-point environment spoilt on purpose, for the fix to undo, and the x87 unit's own
// word to check it by; their bodies are the platform's (spoilt_fpenv_posix.cpp, _windows.cpp).

#include <cstdint>

namespace lf::test {

/// Rounding upwards, division by zero, invalid operations and overflow trapping, and the x87
/// unit (where there is one) at a 24-bit significand.
void spoil_environment();

/// The x87 control word as the unit reads it (fnstcw); x86 only.
std::uint16_t x87_control_word();

}  // namespace lf::test
