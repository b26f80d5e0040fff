/*
 * Pins, character for character, how CSV cells, JSON strings and Real6 figures are written out.
 * Many figures pass through RoundToReal6 first, because the formatters work on the value a record
 * holds, which is often not quite the decimal typed. The shortest and the fitted form are also
 * read back, so that a lost digit shows as a changed figure and not just as another spelling.
 */
#include "record/exported_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "record/number_text.h"
#include "record/real6.h"

TEST(ExportedTextTest, CsvQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(CsvField("Acme Corp"), "Acme Corp");
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(CsvField("Smith, Jones"), "\"Smith, Jones\"");
  EXPECT_EQ(CsvField("5\" pipe"), "\"5\"\" pipe\"");
  EXPECT_EQ(CsvField("a\r\nb"), "\"a\r\nb\"");
}

TEST(ExportedTextTest, JsonEscapesQuotesBackslashesAndControls) {
  EXPECT_EQ(JsonString("é \"q\" \\"), "\"é \\\"q\\\" \\\\\"");
  // The count of 3 is needed: the literal starts with a NUL, and without a count the string would
  // end there and be empty.
  EXPECT_EQ(JsonString(std::string("\0\x1F\x7F", 3)), "\"\\u0000\\u001f\\u007f\"");
}

TEST(ExportedTextTest, TwelveDigitsDropsStorageNoise) {
  struct Case {
    double value;
    const char* text;
  };
  // A Real6 near 1.2 is off by at most 2^-40, about 9E-13, while the twelfth digit of 1.2 is worth
  // 1E-11, so rounding to twelve digits brings 1.2 back. Digits past the twelfth become zeros in a
  // whole number, and 999999999999.5 carries into a thirteenth place.
  const Case cases[] = {
      {RoundToReal6(1.2), "1.2"},
      {RoundToReal6(48.000000000029104), "48"},
      {-0.0, "0"},
      {0.0, "0"},
      {RoundToReal6(1.0 / 3), "0.333333333333"},
      {RoundToReal6(-2.0 / 3), "-0.666666666667"},
      {123456789012345.0, "123456789012000"},
      {0.000012345678901234, "0.0000123456789012"},
      {999999999999.5, "1000000000000"},
      {Real6Max, "170141183460000000000000000000000000000"},
      {Real6Min, "0.00000000000000000000000000000000000000293873587706"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TwelveDigits(c.value), c.text);
  }
}

TEST(ExportedTextTest, ShortestReal6ReadsBackAsTheSameSixBytes) {
  struct Case {
    double typed;
    const char* text;
  };
  const Case cases[] = {
      {1.2, "1.2"}, {0.01, "0.01"}, {-1234567.89, "-1234567.89"}, {0.0, "0"}, {100000000, "100000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShortestReal6(RoundToReal6(c.typed)), c.text);
  }
  // Neighbouring fractions, the range's ends and tiny values all survive.
  for (double value : {Real6Max, -Real6Max, Real6Min, -Real6Min, RoundToReal6(1.0 / 3), 0x1.0000000002p0,
                       0x1.fffffffffep0, RoundToReal6(3.14159e-30)}) {
    SCOPED_TRACE(value);
    const std::string text = ShortestReal6(value);
    // Compares the encoded bytes, not the doubles: the short text need only lie nearer to this
    // Real6 than to its neighbours, so strtod may give a slightly different double.
    EXPECT_EQ(EncodeReal6(std::strtod(text.c_str(), nullptr)), EncodeReal6(value));
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
    // Counts the digits that carry information: sign and point are skipped, then the zeros at both
    // ends go, as they just hold places. 0.00125 would leave 125.
    std::string significant;
    for (char c : text)
      if (c >= '0' && c <= '9') significant += c;
    significant.erase(0, significant.find_first_not_of('0'));
    significant.erase(significant.find_last_not_of('0') + 1);
    EXPECT_LE(significant.size(), 13u);
  }
}

// A figure in an input field's width: the exact text where it fits, the same
// digits with an exponent where only that fits, and fewer digits where
// neither does; always a text the field reads as a number.
TEST(ExportedTextTest, FittedReal6FitsTheFieldAndReadsBackWhereItCan) {
  struct Case {
    const char* name;
    double value;
    std::size_t width;
    const char* text;
    bool exact;  // reads back as the same figure
  };
  // A minus sign takes a cell from the digits: 123456789 keeps four as 1.235E+8, its negative
  // three as -1.23E+8. 0.0000125 needs nine cells written out but seven as 1.25E-5, so it loses
  // nothing.
  const Case cases[] = {
      {"fits as it is", 12.5, 8, "12.5", true},
      {"zero", 0, 8, "0", true},
      {"negative fits to the last cell", -1234.56, 8, "-1234.56", true},
      {"nine digits in eight cells", 123456789, 8, "1.235E+8", false},
      {"nine digits in eight cells, negative", -123456789, 8, "-1.23E+8", false},
      {"a fraction too long: more digits with an exponent", 0.000012345678, 8, "1.235E-5", false},
      {"a fraction one cell too long: its own digits with an exponent", 0.0000125, 8, "1.25E-5", true},
      {"large, its own digits with an exponent", 123456789012e9, 20, "1.23456789012E+20", true},
      {"tiny", 1e-30, 20, "1E-30", true},
      {"tiny and negative in eight cells", -3.14159e-30, 8, "-3.1E-30", false},
      {"the largest: rounding up would leave the range", Real6Max, 8, "1.7E+38", false},
      {"the largest, negative", -Real6Max, 8, "-1.7E+38", false},
      {"the smallest", Real6Min, 8, "2.94E-39", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double value = RoundToReal6(c.value);  // a figure as a record holds it
    const std::string text = FittedReal6(value, c.width);
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text.size(), c.width);
    const std::optional<double> read = ReadFieldNumber(text);
    ASSERT_TRUE(read.has_value());
    // Checked in both directions: a row marked inexact must really read back as another figure.
    EXPECT_EQ(*read == value, c.exact) << *read;
  }
}
