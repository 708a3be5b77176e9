#include "report/template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "system_templates.h"

namespace lf {

// Readable items in failure messages.
void PrintTo(const TemplateItem& item, std::ostream* os) {
  switch (item.kind) {
  case TemplateItem::Kind::kLiteral:
    *os << "'" << item.text.view() << "'";
    break;
  case TemplateItem::Kind::kSkip:
    *os << item.columns << "X";
    break;
  case TemplateItem::Kind::kColumn:
    *os << "T" << item.column;
    break;
  case TemplateItem::Kind::kLineEnd:
    *os << "/";
    break;
  case TemplateItem::Kind::kField:
    *os << item.repeat << item.field << item.w;
    if (item.field == 'F')
      *os << "." << item.d;
    break;
  case TemplateItem::Kind::kGroup:
    *os << item.repeat << "(";
    for (const TemplateItem& inner : item.items) {
      PrintTo(inner, os);
      *os << " ";
    }
    *os << ")";
    break;
  }
}

namespace {

using Kind = TemplateItem::Kind;
using Items = std::vector<TemplateItem>;

TemplateItem lit(std::string text) {
  TemplateItem item;
  item.kind = Kind::kLiteral;
  item.text = std::move(text);
  return item;
}
TemplateItem skip(int n) {
  TemplateItem item;
  item.kind = Kind::kSkip;
  item.columns = n;
  return item;
}
TemplateItem col(int c) {
  TemplateItem item;
  item.kind = Kind::kColumn;
  item.column = c;
  return item;
}
TemplateItem slash() {
  return TemplateItem{};
}
TemplateItem ifield(int w, int repeat = 1) {
  TemplateItem item;
  item.kind = Kind::kField;
  item.field = 'I';
  item.w = w;
  item.repeat = repeat;
  return item;
}
TemplateItem ffield(int w, int d, int repeat = 1) {
  TemplateItem item;
  item.kind = Kind::kField;
  item.field = 'F';
  item.w = w;
  item.d = d;
  item.repeat = repeat;
  return item;
}
TemplateItem group(int repeat, Items items) {
  TemplateItem item;
  item.kind = Kind::kGroup;
  item.repeat = repeat;
  item.items = std::move(items);
  return item;
}

TEST(TemplateParser, SystemTemplates) {
  const Template row = parse_template(test::kLineTableRow.text);
  EXPECT_EQ(row.items, (Items{col(5), ifield(3), skip(3), ifield(3), skip(2), ffield(10, 4, 2),
                              skip(2), ffield(9, 4, 2)}));
  EXPECT_TRUE(row.has_field);
  EXPECT_EQ(row.wrap_to, 0u);  // no group: back to the first item

  const Template matrix = parse_template(test::kMatrixRow.text);
  EXPECT_EQ(matrix.items, (Items{skip(1), group(8, {ffield(9, 4), skip(1)})}));
  EXPECT_EQ(matrix.wrap_to, 1u);

  const Template bus = parse_template(test::kBusTableRow.text);
  ASSERT_EQ(bus.items.size(), 8u);
  EXPECT_EQ(bus.items[5], group(2, {ffield(8, 2), skip(1)}));
  EXPECT_EQ(bus.wrap_to, 5u);  // the last group of the outer list

  const Template heading = parse_template(test::kMatrixHeading.text);
  EXPECT_EQ(heading.items, (Items{slash(), col(2), lit("LA MATRIZ DE ADMITANCIAS ES:"), slash()}));
  EXPECT_FALSE(heading.has_field);

  const Template banner = parse_template(test::kBanner.text);
  ASSERT_EQ(banner.items.size(), 24u);
  EXPECT_EQ(banner.items[0], col(23));
  EXPECT_EQ(banner.items[1], lit("Marvolen"));
  EXPECT_EQ(banner.items[7], lit("F l u j o s  de  P o t e n c i a"));  // blanks inside kept
  EXPECT_EQ((Items(banner.items.begin() + 15, banner.items.end())),
            (Items{col(20), group(26, {lit("-")}), slash(), slash(), col(25),
                   lit("DATOS DE LA RED"), slash(), col(25), group(16, {lit("*")})}));
  EXPECT_FALSE(banner.has_field);
}

TEST(TemplateParser, Notation) {
  struct Case {
    const char* text;
    Items items;
  };
  const Case cases[] = {
      {"()", {}},
      {"(/)", {slash()}},
      {"(//)", {slash(), slash()}},
      {"('a'/'b')", {lit("a"), slash(), lit("b")}},  // a line end separates by itself
      {"('a',/,'b',/)", {lit("a"), slash(), lit("b"), slash()}},
      {"('it''s',\"a\"\"b\",'x\"y','')", {lit("it's"), lit("a\"b"), lit("x\"y"), lit("")}},
      {"( f 9 . 4 ,\t1 2 X , ' a  b ' )", {ffield(9, 4), skip(12), lit(" a  b ")}},
      {"(t5,i3,2x,f10.5,3i4,2f9.4)",
       {col(5), ifield(3), skip(2), ffield(10, 5), ifield(4, 3), ffield(9, 4, 2)}},
      {"(F8.0,I1)", {ffield(8, 0), ifield(1)}},
      {"(2(1X,3(I2)),'e')", {group(2, {skip(1), group(3, {ifield(2)})}), lit("e")}},
      {"((I2))", {group(1, {ifield(2)})}},  // a group without a count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_template(c.text).items, c.items);
  }
  EXPECT_EQ(parse_template("(T5,I3,2X,F10.5)").items, parse_template("(t5,i3,2x,f10.5)").items);
  EXPECT_EQ(parse_template("(I1,2(I1),'x',(I1,'y'),'z')").wrap_to, 3u);
  EXPECT_FALSE(parse_template("('a',/,2('b'))").has_field);
  EXPECT_TRUE(parse_template("('a',2(1X,(I1)))").has_field);  // a field deep in a group
}

TEST(TemplateParser, MalformedTemplatesThrow) {
  struct Case {
    const char* text;
    const char* reason;  // the message after the template's own text
  };
  // clang-format off
  const Case cases[] = {
      {"",            "expected '(' at the start at character 1"},
      {"T5,I3",       "expected '(' at the start at character 1"},
      {"(I3",         "missing ')' at character 4"},
      {"(I3))",       "text after the closing parenthesis at character 5"},
      {"(I3)x",       "text after the closing parenthesis at character 5"},
      {"(F9)",        "a decimal field needs '.' and its decimals at character 4"},
      {"(F9.)",       "a decimal field needs its decimals at character 5"},
      {"(F.4)",       "a field needs a width of at least 1 at character 3"},
      {"(I)",         "a field needs a width of at least 1 at character 3"},
      {"(I0)",        "a field needs a width of at least 1 at character 4"},
      {"(0X)",        "a repeat count must be at least 1 at character 3"},
      {"(X)",         "a skip needs its number of columns at character 2"},
      {"(T)",         "a column item needs a column of at least 1 at character 3"},
      {"(T0)",        "a column item needs a column of at least 1 at character 4"},
      {"(2T5)",       "a column item takes no repeat count at character 3"},
      {"(3'abc')",    "a literal takes no repeat count at character 3"},
      {"(2/)",        "a repeat count must stand before a group, a field or X at character 3"},
      {"('abc)",      "unterminated literal at character 7"},
      {"(I3,,I3)",    "unknown item at character 5"},
      {"(I3,)",       "expected an item after ',' at character 5"},
      {"(/,)",        "expected an item after ',' at character 4"},
      {"(I3 I3)",     "expected ',', '/' or ')' at character 5"},
      {"(Q3)",        "unknown item at character 2"},
      {"(E9.4)",      "unknown item at character 2"},
      {"(2(I3)",      "missing ')' at character 7"},
      {"(99999999X)", "number too large at character 9"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_template(c.text);
      ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "report template \"" + std::string(c.text) + "\": " + c.reason);
    }
  }
}

// Flat layouts: a group is followed by its items and knows how many there are.
TEST(TemplateLayout, GroupsAreLaidOutFlat) {
  const TemplateLayout& matrix = test::kMatrixRow;  // (1X,8(F9.4,1X))
  ASSERT_EQ(matrix.size, 4u);
  EXPECT_EQ(matrix.items[0].kind, Kind::kSkip);
  EXPECT_EQ(matrix.items[1].kind, Kind::kGroup);
  EXPECT_EQ(matrix.items[1].repeat, 8);
  EXPECT_EQ(matrix.items[1].size, 2u);
  EXPECT_EQ(matrix.items[2].kind, Kind::kField);
  EXPECT_EQ(matrix.items[2].w, 9);
  EXPECT_EQ(matrix.items[2].d, 4);
  EXPECT_EQ(matrix.wrap_to, 1u);
  EXPECT_TRUE(matrix.field_after_wrap);

  // (I1,2(I1,(I1,'i')),'e'): the outer group holds four items, the inner one two.
  const TemplateLayout& nested = report_template<"(I1,2(I1,(I1,'i')),'e')">;
  ASSERT_EQ(nested.size, 7u);
  EXPECT_EQ(nested.items[1].size, 4u);
  EXPECT_EQ(nested.items[3].size, 2u);
  EXPECT_EQ(nested.literal(nested.items[5]), "i");
  EXPECT_EQ(nested.literal(nested.items[6]), "e");
  EXPECT_EQ(nested.wrap_to, 1u);

  const TemplateLayout& banner = test::kBanner;
  EXPECT_EQ(banner.literal(banner.items[1]), "Marvolen");
  EXPECT_FALSE(banner.has_field);
}

// The layout made when the program is compiled is the one made from the same text at run time.
TEST(TemplateLayout, CompiledEqualsRunTime) {
  for (const TemplateLayout* compiled : test::kAll) {
    SCOPED_TRACE(compiled->text);
    RunTimeTemplate parsed;
    parse_at_run_time(compiled->text, parsed);
    const TemplateLayout& run = parsed.layout;
    EXPECT_EQ(run.text, compiled->text);
    ASSERT_EQ(run.size, compiled->size);
    for (std::uint32_t i = 0; i < run.size; ++i) {
      EXPECT_EQ(run.items[i], compiled->items[i]) << "item " << i;
      if (run.items[i].kind == Kind::kLiteral) {
        EXPECT_EQ(run.literal(run.items[i]), compiled->literal(compiled->items[i]));
      }
    }
    EXPECT_EQ(run.has_field, compiled->has_field);
    EXPECT_EQ(run.wrap_to, compiled->wrap_to);
    EXPECT_EQ(run.field_after_wrap, compiled->field_after_wrap);
  }
  // A malformed text throws and leaves the earlier layout in place.
  RunTimeTemplate parsed;
  parse_at_run_time("('a',I2)", parsed);
  EXPECT_THROW(parse_at_run_time("(I3", parsed), std::logic_error);
  EXPECT_EQ(parsed.layout.text, "('a',I2)");
  EXPECT_EQ(parsed.layout.literal(parsed.layout.items[0]), "a");
}

}  // namespace
}  // namespace lf
