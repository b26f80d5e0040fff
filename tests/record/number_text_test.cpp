#include "record/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "record/real6.h"

// Each text as an input field reads it: its number, or none where it is not
// one; TextToReal gives that number, or 0 where there is none.
TEST(NumberTextTest, FieldNumbersFollowTheGrammarAndNothingElseBecomesZero) {
  const std::optional<double> refused;
  struct Case {
    const char* name;
    std::string text;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"fraction", "12.5", 12.5},
      {"negative", "-3", -3},
      {"exponent", "1E3", 1000},
      {"small e, signed exponent", "25e-1", 2.5},
      {"plus in the exponent", "1e+3", 1000},
      {"plus and a point first", "+.5", 0.5},
      {"point without decimals", "7.", 7},
      {"lone point", ".", 0},
      {"lone point with a sign and an exponent", "-.E5", 0},
      {"leading blanks", "   42", 42},
      {"trailing blanks", "12.5 ", 12.5},
      {"blanks on both sides", " 7. ", 7},
      {"empty", "", 0},
      {"blanks only", "   ", 0},
      {"zeros", "-0.000", 0},
      {"inner blank", "4 2", refused},
      {"blank after the sign", "- 4", refused},
      {"a tab is no blank", "\t5", refused},
      {"thousands separator", "1,000,000", refused},
      {"currency sign", "$12.50", refused},
      {"percent sign", "1.5%", refused},
      {"letters", "abc", refused},
      {"letters after digits", "12a", refused},
      {"sign only", "-", refused},
      {"two signs", "--1", refused},
      {"two points", "1.2.3", refused},
      {"exponent without digits", "1E", refused},
      {"exponent sign without digits", "1E+", refused},
      {"lone point with an exponent without digits", ".E", refused},
      {"exponent before the number", "E5", refused},
      {"infinity is not a number here", "inf", refused},
      {"nor is nan", "nan", refused},
      {"nor hexadecimal", "0x10", refused},
      {"exponent with many leading zeros", "1E0000000005", 100000},
      // The exponent's own value counts, not the number's: 1E-54 E63 is 1E9.
      {"exponent 63 with the value in range", "0." + std::string(53, '0') + "1E63", 1e9},
      {"exponent 64 with the value in range", "0." + std::string(53, '0') + "1E64", refused},
      {"exponent -63 with the value in range", "1" + std::string(60, '0') + "E-63", RoundToReal6(1e-3)},
      {"exponent -64 with the value in range", "1" + std::string(60, '0') + "E-64", refused},
      {"1E63 is beyond the largest Real6", "1E63", refused},
      {"1E64 breaks the exponent rule", "1E64", refused},
      {"1.8E38 is beyond the largest Real6", "1.8E38", refused},
      {"just beyond the largest", "1.70141183461E38", refused},
      {"just within the largest", "1.7014118346E38", RoundToReal6(1.7014118346E38)},
      {"1e-39 is below the smallest", "1e-39", refused},
      {"just below the smallest", "2.9387358770E-39", refused},
      {"just above the smallest", "2.9387358771E-39", RoundToReal6(2.9387358771E-39)},
      {"below even a double's range is no zero", "0." + std::string(400, '0') + "1", refused},
      {"beyond a double's range", "1" + std::string(400, '0'), refused},
      {"1e-38 is in range", "1e-38", RoundToReal6(1e-38)},
      {"many digits", "123456789012345678901234567890", RoundToReal6(123456789012345678901234567890.0)},
      {"the result is already a Real6", "0.1", RoundToReal6(0.1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadFieldNumber(c.text), c.want) << '"' << c.text << '"';
    EXPECT_EQ(TextToReal(c.text), c.want.value_or(0)) << '"' << c.text << '"';
  }
  // The last row would pass without rounding if 0.1 were a Real6 already.
  EXPECT_NE(RoundToReal6(0.1), 0.1);
}

TEST(NumberTextTest, EveryZeroIsPositive) {
  // Stored as six zero bytes and shown as 0.00, never -0.00.
  for (const char* text : {"-0", "-0.0", "-.0", "-.", "-0E5", "+0", "-1e-50", "-x"}) {
    SCOPED_TRACE(text);
    const double value = TextToReal(text);
    EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(std::signbit(value));
    EXPECT_EQ(EncodeReal6(value), Real6Bytes{});
  }
}

TEST(NumberTextTest, IntToTextPadsToTheWidthAndNeverCuts) {
  struct Case {
    long n;
    int width;
    const char* want;
  };
  const Case cases[] = {
      {0, 0, "0"}, {42, 0, "42"}, {42, 5, "   42"}, {-7, 3, " -7"}, {12345, 3, "12345"}, {89, 2, "89"}, {5, -1, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " width " << c.width);
    EXPECT_EQ(IntToText(c.n, c.width), c.want);
  }
}
