#pragma once
// The free-form value list in which every read of the data file takes its values.
//
// A read takes its items in order from values laid out freely: blanks, tabs, one comma or
// semicolon, or line ends separate them; two commas enclose a null value (the item keeps what it
// held); r*c repeats c over r items and r* gives r null values; a slash ends the read. When the
// read has its items, the rest of the line of its last value is skipped.
//   "3 2 0.0001 100 1"            -> 3, 2, 0.0001f, 100.0f, 1
//   "1 2 (0.02,0.06) (0.0,0.03)"  -> 1, 2, (0.02f, 0.06f), (0.0f, 0.03f)
//   "2*(0,0) (1,0) 1"             -> (0, 0), (0, 0), (1, 0), 1
//   "3,,1.5-3"                    -> 3, unchanged, 0.0015f
//
// The reader never ends the run: a bad value comes back as its reason text, so that the caller
// decides (the data file reader turns it into the failure report).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "input/byte_source.h"
#include "network/complex.h"
#include "network/numeric.h"

namespace lf {

/// One item of a read: where its value goes; the pointer's type is the item's type.
using ListItem = std::variant<integer*, real*, Complex*>;

/// Reads successive reads of one file; each read begins at the start of a line.
class ListReader {
 public:
  explicit ListReader(ByteSource& source) : in_(source) {}

  /// One read: gives the items their values in order. Returns the reason text of the failure
  /// ("End of file", "Bad integer for item 2 in list input", ...) or nothing on success. Items
  /// before a failure keep the values they received.
  [[nodiscard]] std::optional<std::string> read(std::span<const ListItem> items);

  /// Largest repeat count accepted in r*c.
  static constexpr std::int64_t kMaxRepeat = 200000000;

 private:
  enum class Gap { kReadStart, kAfterValue, kAfterComma };
  using Value = std::variant<integer, real, Complex>;

  std::optional<std::string> next_item(const ListItem& item, int k, bool& slash);
  std::optional<std::string> find_token(bool& slash);
  std::optional<std::string> scan_value(const ListItem& item, int k, Value& value);
  std::optional<std::string> skip_line();
  void skip_blanks();
  void skip_blanks_and_lines();

  ByteSource& in_;
  Gap gap_ = Gap::kReadStart;
  // The repeat in force within the current read.
  std::int64_t repeat_left_ = 0;
  bool repeat_null_ = false;
  Value repeat_value_;
};

/// The text of a real value converted to the nearest 32-bit float (exposed for tests): the
/// whole text must be one real value. Returns nothing when it breaks the real syntax.
[[nodiscard]] std::optional<real> parse_real_text(std::string_view text);

}  // namespace lf
