// The template notation parsed into the flat layout that the interpreter walks: the layouts
// compiled with the program (report_template) and those parsed at run time, and the defects
// that a malformed template is refused for.
#include "report/template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace lf {
namespace {

using Kind = LayoutItem::Kind;

// items[first, end) written back in the notation, one blank between items, groups with their
// count and their items in parentheses: what the flat layout says, nesting included.
std::string written(const TemplateLayout& layout, std::uint32_t first, std::uint32_t end) {
  std::string out;
  for (std::uint32_t i = first; i < end; ++i) {
    if (!out.empty())
      out += ' ';
    const LayoutItem& item = layout.items[i];
    switch (item.kind) {
    case Kind::kLiteral:
      out += '\'';
      out += layout.literal(item);
      out += '\'';
      break;
    case Kind::kSkip:
      out += std::to_string(item.columns);
      out += 'X';
      break;
    case Kind::kColumn:
      out += 'T';
      out += std::to_string(item.column);
      break;
    case Kind::kLineEnd:
      out += "/";
      break;
    case Kind::kField:
      if (item.repeat > 1)
        out += std::to_string(item.repeat);
      out += item.field;
      out += std::to_string(item.w);
      if (item.field == 'F') {
        out += '.';
        out += std::to_string(item.d);
      }
      break;
    case Kind::kGroup:
      out += std::to_string(item.repeat);
      out += '(';
      out += written(layout, i + 1, i + 1 + item.size);
      out += ')';
      i += item.size;
      break;
    }
  }
  return out;
}

std::string written(const TemplateLayout& layout) {
  return written(layout, 0, layout.size);
}

TEST(TemplateParser, Notation) {
  struct Case {
    const char* text;
    const char* items;
  };
  const Case cases[] = {
      {"()", ""},
      {"(/)", "/"},
      {"(//)", "/ /"},
      {"('a'/'b')", "'a' / 'b'"},  // a line end separates by itself
      {"('a',/,'b',/)", "'a' / 'b' /"},
      {"('it''s',\"a\"\"b\",'x\"y','')", "'it's' 'a\"b' 'x\"y' ''"},
      {"( f 9 . 4 ,\t1 2 X , ' a  b ' )", "F9.4 12X ' a  b '"},
      {"(t5,i3,2x,f10.5,3i4,2f9.4)", "T5 I3 2X F10.5 3I4 2F9.4"},
      {"(T5,I3,2X,F10.5)", "T5 I3 2X F10.5"},
      {"(F8.0,I1)", "F8.0 I1"},
      {"(2(1X,3(I2)),'e')", "2(1X 3(I2)) 'e'"},
      {"((I2))", "1(I2)"},  // a group without a count
      {"(I1,2(I1,(I1,'i')),'e')", "I1 2(I1 1(I1 'i')) 'e'"},
      {"(T20,26('-'),//,t25,'DATOS DE LA RED')", "T20 26('-') / / T25 'DATOS DE LA RED'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedTemplate parsed = parse_template(c.text);
    EXPECT_EQ(written(parsed.layout(c.text)), c.items);
  }
}

// Where a wrap-around returns: the last group of the outer list, or the first item without one;
// and whether a field lies there or after it.
TEST(TemplateParser, PointOfReturn) {
  struct Case {
    const char* text;
    std::uint32_t wrap_to;
    bool has_field;
    bool field_after_wrap;
  };
  const Case cases[] = {
      {"(T5,I3,3X,I3)", 0, true, true},
      {"(1X,8(F9.4,1X))", 1, true, true},
      {"(I1,2(I1),'x',(I1,'y'),'z')", 4, true, true},  // flat index of the last outer group
      {"(I1,2(I1,(I1,'i')),'e')", 1, true, true},      // not the group nested in it
      {"(I1,2('-'))", 1, true, false},
      {"('a',/,2('b'))", 2, false, false},
      {"('a',2(1X,(I1)))", 1, true, true},  // a field deep in a group
      {"(/,T2,'LA MATRIZ DE ADMITANCIAS ES:',/)", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedTemplate parsed = parse_template(c.text);
    EXPECT_EQ(parsed.wrap_to, c.wrap_to);
    EXPECT_EQ(parsed.has_field, c.has_field);
    EXPECT_EQ(parsed.field_after_wrap, c.field_after_wrap);
  }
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

// A template constant is laid out when the program is compiled, in static storage, into the
// layout that the same text gives at run time.
TEST(TemplateLayout, CompiledEqualsRunTime) {
  const TemplateLayout* compiled[] = {
      &report_template<"(1X,8(F9.4,1X))">,
      &report_template<"(I1,2(I1,(I1,'i')),'e')">,
      &report_template<"(3x,i3,1x,2(f9.4,1x),2(f8.2,1x),2x,i3)">,
      &report_template<"(T17,'F l u j o s',/,t25,16('*'))">,
      &report_template<"()">,
  };
  for (const TemplateLayout* layout : compiled) {
    SCOPED_TRACE(layout->text);
    const ParsedTemplate parsed = parse_template(layout->text);
    const TemplateLayout run = parsed.layout(layout->text);
    ASSERT_EQ(run.size, layout->size);
    for (std::uint32_t i = 0; i < run.size; ++i) {
      EXPECT_EQ(run.items[i], layout->items[i]) << "item " << i;
      if (run.items[i].kind == Kind::kLiteral) {
        EXPECT_EQ(run.literal(run.items[i]), layout->literal(layout->items[i]));
      }
    }
    EXPECT_EQ(run.has_field, layout->has_field);
    EXPECT_EQ(run.wrap_to, layout->wrap_to);
    EXPECT_EQ(run.field_after_wrap, layout->field_after_wrap);
  }
  // The same text is one table.
  EXPECT_EQ(&report_template<"(1X,8(F9.4,1X))">, compiled[0]);
  EXPECT_EQ(written(*compiled[3]), "T17 'F l u j o s' / T25 16('*')");
}

}  // namespace
}  // namespace lf
