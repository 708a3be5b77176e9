// The token layer: the one number scan, a long number's value, and what a matrix cell that is a
// number alone may be followed by; the tokens' kinds and the blank before each.

#include "import/token.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lf::importer {
namespace {

TEST(Token, NumberSyntaxIsScannedInOnePlace) {
  const struct {
    const char* text;
    std::size_t length;
    bool malformed;
    bool plain;  // the whole text a number kept as written
  } cases[] = {
      {"12", 2, false, true},     {"1.5e3", 5, false, true}, {".5", 2, false, true},
      {"2.", 2, false, true},     {"1d-2", 4, false, true},  {"1e+", 3, true, false},
      {"2./3", 1, false, false},   // 2 then ./
      {"2.^3", 1, false, false},   // 2 then .^
      {"2...", 1, false, false},   // 2 then a continuation
      {"1.5.2", 3, false, false},  // the second '.' is no part of it
      {"3i", 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const NumberScan n = scan_number(c.text);
    EXPECT_EQ(n.length, c.length);
    EXPECT_EQ(n.malformed, c.malformed);
    EXPECT_EQ(plain_number(c.text), c.plain);
  }
  for (const char* text : {"-1", "+.5", "Inf", "-NaN"})
    EXPECT_TRUE(plain_number(text)) << text;
  for (const char* text : {"", ".", "-", "1+2", "e5", "pi"})
    EXPECT_FALSE(plain_number(text)) << text;
}

// A cell read without the evaluator must be one that the evaluator would end where the number
// ends: "1 - 2" is one cell of -1, "1 -2" two.
TEST(Token, LoneNumberIsACellNothingCouldContinue) {
  const struct {
    const char* text;
    std::size_t length;
  } cases[] = {
      {"1 2", 1},   {"1,2", 1},     {"1;", 1},     {"1]", 1},    {"1\n", 1},   {"1 %c", 1},
      {"1%c", 1},   {"1\t\r\n", 1}, {"25 ]", 2},   {"1e3 4", 3}, {"1 - 2", 0}, {"1 +2", 1},
      {"1*2", 0},   {"1 * 2", 0},   {"2^-1 3", 0}, {"2x", 0},    {"3i", 0},    {"2'", 0},
      {"1 .5", 0},  {"1 ...\n", 0}, {"1 (2)", 0},  {"1e+ 2", 0}, {"1", 0},     {"1 ", 0},
      {"x 2", 0},   {"-1 2", 2},    {"+.5;", 3},   {"-2 -3", 2}, {"1 -2", 1},  {"1 -\t2", 0},
      {"--1 2", 0}, {"-x 2", 0},    {"1 -", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lone_number(c.text), c.length) << c.text;
}

TEST(Token, KindsTextAndTheBlankBefore) {
  const std::string text = "mpc.bus(:, 3) .* -2e1 ...\n ./x' ** 1//2";
  Cursor cursor(text);
  Tokens tokens(cursor);
  std::vector<std::string> seen;
  while (!tokens.peek().is(TokenKind::kEnd)) {
    const Token& t = tokens.peek();
    std::string item = t.blank_before ? "_" : "";
    item.append(t.text).append(":").append(std::to_string(static_cast<int>(t.kind)));
    seen.push_back(item);
    tokens.take();
  }
  using K = TokenKind;
  auto k = [](K kind) { return std::to_string(static_cast<int>(kind)); };
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "mpc:" + k(K::kName), ".bus:" + k(K::kField), "(:" + k(K::kOpen),
                "::" + k(K::kColon), ",:" + k(K::kComma), "_3:" + k(K::kNumber),
                "):" + k(K::kClose), "_.*:" + k(K::kOp), "_-:" + k(K::kOp), "2e1:" + k(K::kNumber),
                "_./:" + k(K::kOp), "x:" + k(K::kName), "':" + k(K::kTranspose), "_**:" + k(K::kOp),
                "_1:" + k(K::kNumber), "//:" + k(K::kOp), "2:" + k(K::kNumber)}));
  EXPECT_EQ(cursor.line(), 2);  // the continuation is a blank that ends the line
}

// A long number with a d exponent is read through a short text of its value: every digit that
// can decide the rounding counts, and a far exponent only saturates.
TEST(Token, LongNumbersWithADExponentRoundAsWritten) {
  const std::string zeros(1000, '0');
  const struct {
    std::string text;
    double value;
  } rows[] = {
      {"1." + zeros + "1d5", 100000},
      // 2^53 + 1 is a tie, broken upwards by a 1 a thousand digits on.
      {"9007199254740993." + zeros + "1d0", 9007199254740994.0},
      {"9007199254740993." + zeros + "d0", 9007199254740992.0},
      {"0." + zeros + "15d1001", 1.5},
      {zeros + "25d-1", 2.5},
      {"1d" + zeros + "5", 100000},
      {"1." + zeros + "d-" + zeros + "999", 0},
      {"1." + zeros + "d+" + std::string(40, '9'), std::numeric_limits<double>::infinity()},
      {zeros + "." + zeros + "d7", 0},
      {"1.5D2", 150},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 40));
    EXPECT_EQ(literal_value(row.text), row.value);
  }
  EXPECT_EQ(number_text_value("-Inf"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(number_text_value("+" + zeros + "12d-1"), 1.2);
  EXPECT_TRUE(std::isnan(number_text_value("NaN")));
}

}  // namespace
}  // namespace lf::importer
