// The token layer: the one number scan, and what a matrix cell that is a number alone may be
// followed by; the tokens' kinds and the blank before each.

#include "import/token.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lf::importer
