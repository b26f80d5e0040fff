/*
 * Checks the conversions between typed text and numbers: TextToReal, which reads a figure into the
 * range and precision of a Real6, and IntToText, which writes a whole number padded with blanks.
 * TextToReal reports no error: text outside the grammar and values outside the range both give 0,
 * so a caller cannot tell them from a typed zero. Expected values that a Real6 cannot hold exactly
 * are passed through RoundToReal6 first, because the results are compared for equality.
 */
#include "company/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "company/real6.h"

// Blanks are allowed in front but not inside or behind, and the sign, point and exponent have
// fixed places. The exponent is limited to -63 to 63 by itself, before the size of the number
// counts: a 1 with 60 zeros and E-63 is 1e60 * 1e-63 = 0.001 and is accepted, while E-64 on the
// same digits gives 0.
TEST(NumberTextTest, TextToRealFollowsTheGrammar) {
  struct Case { const char* name; std::string text; double want; };
  const Case cases[] = {
      {"fraction", "12.5", 12.5},
      {"negative", "-3", -3},
      {"exponent", "1E3", 1000},
      {"small e, signed exponent", "25e-1", 2.5},
      {"plus in the exponent", "1e+3", 1000},
      {"plus and a point first", "+.5", 0.5},
      {"point without decimals", "7.", 7},
      {"lone point", ".", 0},
      {"leading blanks", "   42", 42},
      {"trailing blank", "42 ", 0},
      {"inner blank", "4 2", 0},
      {"blank after the sign", "- 4", 0},
      {"thousands separator", "1,000", 0},
      {"currency sign", "$5", 0},
      {"percent sign", "5%", 0},
      {"letters", "abc", 0},
      {"letters after digits", "12a", 0},
      {"empty", "", 0},
      {"blanks only", "   ", 0},
      {"sign only", "-", 0},
      {"two signs", "--1", 0},
      {"two points", "1.2.3", 0},
      {"exponent without digits", "1E", 0},
      {"exponent sign without digits", "1E+", 0},
      {"exponent before the number", "E5", 0},
      {"infinity is not a number here", "inf", 0},
      {"nor is nan", "nan", 0},
      {"nor hexadecimal", "0x10", 0},
      {"exponent with many leading zeros", "1E0000000005", 100000},
      // The exponent's own value counts, not the number's: 1E-54 E63 is 1E9.
      {"exponent 63 with the value in range", "0." + std::string(53, '0') + "1E63", 1e9},
      {"exponent 64 with the value in range", "0." + std::string(53, '0') + "1E64", 0},
      {"exponent -63 with the value in range", "1" + std::string(60, '0') + "E-63", RoundToReal6(1e-3)},
      {"exponent -64 with the value in range", "1" + std::string(60, '0') + "E-64", 0},
      {"1E63 is beyond the largest Real6", "1E63", 0},
      {"1E64 breaks the exponent rule", "1E64", 0},
      {"1.8E38 is beyond the largest Real6", "1.8E38", 0},
      {"just beyond the largest", "1.70141183461E38", 0},
      {"just within the largest", "1.7014118346E38", RoundToReal6(1.7014118346E38)},
      {"1e-39 is below the smallest", "1e-39", 0},
      {"just below the smallest", "2.9387358770E-39", 0},
      {"just above the smallest", "2.9387358771E-39", RoundToReal6(2.9387358771E-39)},
      {"1e-38 is in range", "1e-38", RoundToReal6(1e-38)},
      {"many digits", "123456789012345678901234567890", RoundToReal6(123456789012345678901234567890.0)},
      {"the result is already a Real6", "0.1", RoundToReal6(0.1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextToReal(c.text), c.want) << '"' << c.text << '"';
  }
  // The last row would pass without rounding if 0.1 were a Real6 already.
  EXPECT_NE(RoundToReal6(0.1), 0.1);
}

// A minus sign must not survive on a zero, whether the zero was typed, came from a value too small
// to hold, as with -1e-50, or from text that is no number, as with -x.
TEST(NumberTextTest, EveryZeroIsPositive) {
  // Stored as six zero bytes and shown as 0.00, never -0.00.
  for (const char* text : {"-0", "-0.0", "-.0", "-.", "-0E5", "+0", "-1e-50", "-x"}) {
    SCOPED_TRACE(text);
    const double value = TextToReal(text);
    EXPECT_EQ(value, 0.0);
    // The comparison above cannot see the sign, since -0.0 == 0.0 is true; signbit can.
    EXPECT_FALSE(std::signbit(value));
    EXPECT_EQ(EncodeReal6(value), Real6Bytes{});
  }
}

// The width is a minimum and the minus sign counts towards it: -7 in width 3 gets one blank. A
// width that is zero, negative or too small adds nothing, so 12345 in width 3 keeps its five
// digits.
TEST(NumberTextTest, IntToTextPadsToTheWidthAndNeverCuts) {
  struct Case { long n; int width; const char* want; };
  const Case cases[] = {
      {0, 0, "0"},         {42, 0, "42"},       {42, 5, "   42"},  {-7, 3, " -7"},
      {12345, 3, "12345"}, {89, 2, "89"},       {5, -1, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " width " << c.width);
    EXPECT_EQ(IntToText(c.n, c.width), c.want);
  }
}
