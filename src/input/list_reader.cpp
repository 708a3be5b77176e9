#include "input/list_reader.h"

#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>

#include "input/decimal_text.h"

namespace lf {

namespace {

constexpr int kEnd = ByteSource::kEnd;
constexpr std::int64_t kMaxMagnitude = std::numeric_limits<integer>::max();
// Digit runs are accumulated up to this bound and then stick there: far above both the repeat
// count limit and the integer limit, far below the int64 limit.
constexpr std::int64_t kSaturated = 10'000'000'000;

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
// A carriage return is taken as a blank, so that CR LF ends a line like LF alone.
bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\r';
}
// The characters that end a value; the end of the file ends one too.
bool is_terminator(int c) {
  return is_blank(c) || c == ',' || c == ';' || c == '/' || c == '\n' || c == kEnd;
}
int lower(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// ---- Reason texts ---------------------------------------------------------------------------

std::string item_text(const char* before, int k, const char* after) {
  return before + std::to_string(k) + after;
}
std::string end_of_file() {
  return "End of file";
}
std::string bad_integer(int k) {
  return item_text("Bad integer for item ", k, " in list input");
}
std::string integer_overflow(int k) {
  return item_text("Integer overflow while reading item ", k, "");
}
std::string bad_real(int k) {
  return item_text("Bad real number in item ", k, " of list input");
}
std::string bad_complex(int k) {
  return item_text("Bad complex value in item ", k, " of list input");
}
std::string bad_part(int k) {
  return item_text("Bad floating point number for item ", k, "");
}
std::string bad_repeat(int k) {
  return item_text("Bad repeat count in item ", k, " of list input");
}
std::string zero_repeat(int k) {
  return item_text("Zero repeat count in item ", k, " of list input");
}
std::string repeat_overflow(int k) {
  return item_text("Repeat count overflow in item ", k, " of list input");
}

// ---- Item types ------------------------------------------------------------------------------

// The type of an item (ListItem) or of a scanned value (ListReader::Value).
enum class ItemType { kInteger, kReal, kComplex };

template <class T>
constexpr ItemType type_of() {
  if constexpr (std::is_same_v<T, integer>) {
    return ItemType::kInteger;
  } else if constexpr (std::is_same_v<T, real>) {
    return ItemType::kReal;
  } else {
    static_assert(std::is_same_v<T, Complex>);
    return ItemType::kComplex;
  }
}

// An item's pointer or a value: either way the type it holds.
template <class... Alternatives>
ItemType type_of(const std::variant<Alternatives...>& v) {
  return std::visit(
      [](const auto& x) {
        return type_of<std::remove_pointer_t<std::remove_cvref_t<decltype(x)>>>();
      },
      v);
}

const char* type_name(ItemType type) {
  switch (type) {
  case ItemType::kInteger:
    return "INTEGER";
  case ItemType::kReal:
    return "REAL";
  case ItemType::kComplex:
    break;
  }
  return "COMPLEX";
}

// A run of decimal digits, taken both as a (saturating) count and as a real's integer part.
struct DigitRun {
  std::int64_t value = 0;
  bool any = false;
  DecimalText mantissa;
};

void scan_digits(ByteSource& in, DigitRun& run) {
  while (is_digit(in.peek())) {
    const int c = in.get();
    run.any = true;
    run.value = std::min(run.value * 10 + (c - '0'), kSaturated);
    run.mantissa.integer_digit(c);
  }
}

// Matches the rest of a word case-insensitively, consuming what matches.
bool match_word(ByteSource& in, const char* rest) {
  for (; *rest != '\0'; ++rest) {
    if (lower(in.peek()) != *rest)
      return false;
    in.get();
  }
  return true;
}

// Scans a real value up to the first character that cannot continue it. `run` holds the
// integer digits already taken (none, or a run that a star did not follow). False when the
// text breaks the real syntax.
//   [sign] mantissa [exponent], mantissa = digits [. digits] | . digits | .
//   exponent = (E|e|D|d) [sign] digits | sign digits;   or [sign] inf | infinity | nan
bool scan_real(ByteSource& in, DigitRun& run, real& value) {
  bool negative = false;
  if (!run.any) {
    const int c = in.peek();
    if (c == '+' || c == '-') {
      negative = c == '-';
      in.get();
    }
    const int first = lower(in.peek());
    if (first == 'i' || first == 'n') {
      in.get();
      if (first == 'n') {
        if (!match_word(in, "an"))
          return false;
        value = std::numeric_limits<real>::quiet_NaN();
      } else {
        if (!match_word(in, "nf"))
          return false;
        if (lower(in.peek()) == 'i' && !match_word(in, "inity"))
          return false;
        value = std::numeric_limits<real>::infinity();
      }
      if (negative)
        value = -value;
      return true;
    }
    scan_digits(in, run);
  }
  bool mantissa = run.any;
  if (in.peek() == '.') {
    in.get();
    mantissa = true;
    while (is_digit(in.peek()))
      run.mantissa.fraction_digit(in.get());
  }
  if (!mantissa)
    return false;
  const int mark = lower(in.peek());
  if (mark == 'e' || mark == 'd' || mark == '+' || mark == '-') {
    in.get();
    bool exponent_negative = mark == '-';
    if (mark == 'e' || mark == 'd') {
      const int sign = in.peek();
      if (sign == '+' || sign == '-') {
        exponent_negative = sign == '-';
        in.get();
      }
    }
    if (!is_digit(in.peek()))
      return false;
    std::int64_t exponent = 0;
    while (is_digit(in.peek()))
      exponent = std::min(exponent * 10 + (in.get() - '0'), kSaturated);
    run.mantissa.add_exponent(exponent_negative ? -exponent : exponent);
  }
  value = run.mantissa.to_real();
  if (negative)
    value = -value;
  return true;
}

// After the opening parenthesis: (re , im), blanks and tabs inside, line ends only around the
// comma, a separator right after the closing parenthesis.
std::optional<std::string> scan_complex(ByteSource& in, int k, Complex& value) {
  auto blanks = [&] {
    while (is_blank(in.peek()))
      in.get();
  };
  auto blanks_and_lines = [&] {
    while (is_blank(in.peek()) || in.peek() == '\n')
      in.get();
  };
  auto part = [&](real& out) -> std::optional<std::string> {
    DigitRun run;
    if (!scan_real(in, run, out))
      return in.peek() == kEnd ? end_of_file() : bad_part(k);
    return std::nullopt;
  };
  blanks();
  if (auto e = part(value.re))
    return e;
  blanks_and_lines();
  if (in.peek() == kEnd)
    return end_of_file();
  if (in.peek() != ',')
    return bad_complex(k);
  in.get();
  blanks_and_lines();
  if (auto e = part(value.im))
    return e;
  blanks();
  if (in.peek() == kEnd)
    return end_of_file();
  if (in.peek() != ')')
    return bad_complex(k);
  in.get();
  if (!is_terminator(in.peek()))
    return bad_complex(k);
  return std::nullopt;
}

}  // namespace

std::optional<real> parse_real_text(std::string_view text) {
  StringSource in(text);
  DigitRun run;
  real value = 0.0f;
  if (!scan_real(in, run, value) || in.peek() != kEnd)
    return std::nullopt;
  return value;
}

void ListReader::skip_blanks() {
  while (is_blank(in_.peek()))
    in_.get();
}

void ListReader::skip_blanks_and_lines() {
  while (is_blank(in_.peek()) || in_.peek() == '\n')
    in_.get();
}

// Moves past the separator before the next value. A comma right after a line end joins it into
// one separator; a semicolon there does not, so it stands as a null value.
std::optional<std::string> ListReader::find_token(bool& slash) {
  auto line_end = [&] {
    in_.get();
    skip_blanks_and_lines();
    if (in_.peek() == ',') {
      in_.get();
      skip_blanks_and_lines();
    }
  };
  switch (gap_) {
  case Gap::kReadStart:
    skip_blanks();
    if (in_.peek() == '\n')
      line_end();
    break;
  case Gap::kAfterValue: {
    skip_blanks();
    const int c = in_.peek();
    if (c == ',' || c == ';') {
      in_.get();
      skip_blanks_and_lines();
    } else if (c == '\n') {
      line_end();
    }
    break;
  }
  case Gap::kAfterComma:
    skip_blanks_and_lines();
    break;
  }
  const int c = in_.peek();
  if (c == kEnd)
    return end_of_file();
  slash = c == '/';
  return std::nullopt;
}

// The rest of the line after a read's last value or its slash. Reaching the end of the file
// while skipping text means the line lacks its line end, which the reader takes as an end of
// file.
std::optional<std::string> ListReader::skip_line() {
  int c = in_.peek();
  if (c == kEnd)
    return std::nullopt;
  for (;;) {
    c = in_.get();
    if (c == '\n')
      return std::nullopt;
    if (c == kEnd)
      return end_of_file();
  }
}

// One value for item k at the current character: r*c, r*, or a plain value of the item's type.
// A repeat count leaves the remaining repetitions in repeat_left_.
std::optional<std::string> ListReader::scan_value(const ListItem& item, int k, Value& value) {
  const ItemType type = type_of(item);
  DigitRun run;
  if (is_digit(in_.peek())) {
    scan_digits(in_, run);
    if (in_.peek() == '*') {
      if (run.value == 0)
        return zero_repeat(k);
      if (run.value > kMaxRepeat)
        return repeat_overflow(k);
      in_.get();
      repeat_left_ = run.value - 1;
      if (is_terminator(in_.peek())) {
        repeat_null_ = true;
        return std::nullopt;
      }
      repeat_null_ = false;
      run = DigitRun{};
    } else if (type == ItemType::kComplex) {
      return bad_repeat(k);
    }
  }
  switch (type) {
  case ItemType::kInteger: {
    bool negative = false;
    if (!run.any) {
      const int c = in_.peek();
      if (c == '+' || c == '-') {
        negative = c == '-';
        in_.get();
      }
      scan_digits(in_, run);
      if (!run.any)
        return bad_integer(k);
    }
    if (!is_terminator(in_.peek()))
      return bad_integer(k);
    if (run.value > kMaxMagnitude)
      return integer_overflow(k);
    const auto magnitude = static_cast<integer>(run.value);
    value = negative ? -magnitude : magnitude;
    return std::nullopt;
  }
  case ItemType::kReal: {
    real x = 0.0f;
    if (!scan_real(in_, run, x) || !is_terminator(in_.peek()))
      return bad_real(k);
    value = x;
    return std::nullopt;
  }
  case ItemType::kComplex:
    break;
  }
  if (in_.peek() != '(')
    return is_digit(in_.peek()) ? bad_repeat(k) : bad_complex(k);
  in_.get();
  Complex z;
  if (auto e = scan_complex(in_, k, z))
    return e;
  value = z;
  return std::nullopt;
}

std::optional<std::string> ListReader::next_item(const ListItem& item, int k, bool& slash) {
  if (repeat_left_ > 0) {
    --repeat_left_;
    if (repeat_null_)
      return std::nullopt;
    if (type_of(repeat_value_) != type_of(item)) {
      return std::string("Read type ") + type_name(type_of(repeat_value_)) + " where " +
             type_name(type_of(item)) + " was expected for item " + std::to_string(k);
    }
  } else {
    if (auto e = find_token(slash))
      return e;
    if (slash)
      return std::nullopt;
    const int c = in_.peek();
    if (c == ',' || c == ';') {  // a null value
      in_.get();
      gap_ = Gap::kAfterComma;
      return std::nullopt;
    }
    repeat_null_ = false;
    if (auto e = scan_value(item, k, repeat_value_))
      return e;
    gap_ = Gap::kAfterValue;
    if (repeat_null_)
      return std::nullopt;
  }
  std::visit(
      [this](auto* target) {
        using Target = std::remove_pointer_t<decltype(target)>;
        *target = std::get<Target>(repeat_value_);
      },
      item);
  return std::nullopt;
}

std::optional<std::string> ListReader::read(std::span<const ListItem> items) {
  gap_ = Gap::kReadStart;
  repeat_left_ = 0;
  int k = 0;
  for (const ListItem& item : items) {
    ++k;
    bool slash = false;
    if (auto e = next_item(item, k, slash))
      return e;
    if (slash) {
      in_.get();
      break;
    }
  }
  return skip_line();
}

}  // namespace lf
