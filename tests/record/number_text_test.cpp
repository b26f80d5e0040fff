/*
 * Pins the grammar by which typed text becomes a number, and the padding of integers.
 * ReadFieldNumber keeps a refusal apart from a number, TextToReal turns the refusal into 0, and
 * SplitPlainDecimal shows the plain decimal behind separators and scales. Accepted values are
 * expected as Real6 values already, so wants that the format cannot hold exactly go through
 * RoundToReal6. A change to the grammar has to keep these views of the same text in agreement.
 */
#include "record/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "record/real6.h"

// Each text as an input field reads it: its number, or none where it is not
// one; TextToReal gives that number, or 0 where there is none.
TEST(NumberTextTest, FieldNumbersFollowTheGrammarAndNothingElseBecomesZero) {
  // An empty optional, so that a refusal differs from the number 0. Empty text, blanks and a lone
  // point do read as 0, while "abc" is refused.
  const std::optional<double> refused;
  struct Case {
    const char* name;
    std::string text;
    std::optional<double> want;
  };
  // Two limits apply one after the other. The written exponent may not go beyond 63 either way,
  // whatever the number's size: 53 zeros after the point and then 1E64 name 1E10, well in range,
  // yet are refused. The value itself must then fit a Real6, so 1E63 passes the first limit and
  // fails the second. A nonzero value below the smallest Real6 is refused too, not flushed to
  // zero.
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
      {"thousands separators", "1,000,000", 1e6},
      {"a scale", "2.5B", 2.5e9},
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
    // The same text through the lenient reader: a caller of TextToReal cannot tell a refusal from
    // a typed zero.
    EXPECT_EQ(TextToReal(c.text), c.want.value_or(0)) << '"' << c.text << '"';
  }
  // The last row would pass without rounding if 0.1 were a Real6 already.
  EXPECT_NE(RoundToReal6(0.1), 0.1);
}

// The thousands separators in their one form and the scales: the whole
// number they name, converted once from its plain decimal, or nothing. An
// import's cells read them by the same grammar.
TEST(NumberTextTest, NumbersAsPeopleWriteThemAreTheWholeNumberTheyName) {
  const std::optional<double> refused;
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // Separators need a first group of one to three digits that does not start with 0, then groups
  // of exactly three, and none after the point. A scale is one capital K, M or B directly after
  // the number, with at least one digit before it and no exponent beside it. So "." reads as 0 but
  // ".K" is refused. "211,915M" becomes 211915e6 and is converted once, giving 211915000000.
  const Case cases[] = {
      {"1,234,567.89", RoundToReal6(1234567.89)},
      {"1,234", 1234},
      {"12,345", 12345},
      {"123,456", 123456},
      {"-1,000", -1000},
      {"+1,000.5", 1000.5},
      {"1,000.", 1000},
      {" 1,000 ", 1000},
      {"999,999,999,999,999", RoundToReal6(999999999999999.0)},
      // Exactly, where a product of doubles could miss by an ulp.
      {"2.5B", 2500000000.0},
      {"1.2345K", 1234.5},
      {"211,915M", 211915000000.0},
      {"383,285,000,000", 383285000000.0},
      {"5K", 5000},
      {"-3M", -3000000},
      {".5K", 500},
      {"5.K", 5000},
      {"0K", 0},
      {"-0B", 0},
      {"1,500K", 1500000},
      {"0.000001B", 1000},
      {"170,141,183,460,469,231,731,687,303,715,884,105,727", refused},  // beyond the largest Real6
      {"1,000,000,000,000,000,000,000,000,000,000B", refused},           // 1E39
      {"0,500", refused},                                                // a decimal comma, not thousands
      {"0,000", refused},
      {"1,23", refused},
      {"12,5", refused},
      {"1,2345", refused},
      {"1234,567", refused},
      {",123", refused},
      {"1,", refused},
      {"1,,000", refused},
      {"1,000,00", refused},
      {"1, 000", refused},
      {"1.000,5", refused},
      {"1,000.000,5", refused},
      {"1.5,000", refused},
      {"$12", refused},
      {"5%", refused},
      {"2.5 B", refused},
      {"2.5b", refused},
      {"5k", refused},
      {"2.5BN", refused},
      {"2.5KM", refused},
      {"K", refused},
      {"-K", refused},
      {".K", refused},
      {"1E3K", refused},
      {"1KE3", refused},
      {"2.5T", refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadFieldNumber(c.text), c.want);
  }
}

// The plain decimal a written number names, as the import's range check
// reads it: the separators gone, a scale as its exponent.
TEST(NumberTextTest, WrittenNumberSplitsIntoThePlainDecimalItNames) {
  // Number is the mantissa and exponent joined, without sign or separators, and Exponent stays
  // empty where none was written. Scaled tells a letter from a typed exponent: "7.B" and "7.e9"
  // name the same decimal, but just the first is scaled.
  struct Case {
    const char* text;
    bool negative;
    const char* number;
    const char* mantissa;
    const char* exponent;
    bool scaled;
  };
  const Case cases[] = {
      {"-1,234,567.89", true, "1234567.89", "1234567.89", "", false},
      {"+1.5e-3", false, "1.5e-3", "1.5", "-3", false},
      {"211,915M", false, "211915e6", "211915", "6", true},
      {".5K", false, ".5e3", ".5", "3", true},
      {"7.B", false, "7.e9", "7.", "9", true},
      {"1,000E2", false, "1000e2", "1000", "2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<PlainDecimal> parts = SplitPlainDecimal(c.text);
    // Stops this test on a refusal, since the checks below dereference the result.
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->Negative, c.negative);
    EXPECT_EQ(parts->Number, c.number);
    EXPECT_EQ(parts->Mantissa, c.mantissa);
    EXPECT_EQ(parts->Exponent, c.exponent);
    EXPECT_EQ(parts->Scaled, c.scaled);
  }
}

// Zero is reached here in three ways: by written zeros or a lone point, by a value too small for a
// Real6 ("-1e-50"), and by text that is no number ("-x"). The minus must not survive in any of
// these rows.
TEST(NumberTextTest, EveryZeroIsPositive) {
  // Stored as six zero bytes and shown as 0.00, never -0.00.
  for (const char* text : {"-0", "-0.0", "-.0", "-.", "-0E5", "+0", "-1e-50", "-x"}) {
    SCOPED_TRACE(text);
    const double value = TextToReal(text);
    EXPECT_EQ(value, 0.0);
    // The comparison above cannot see the sign, because -0.0 == 0.0 holds, so the sign bit is
    // tested on its own.
    EXPECT_FALSE(std::signbit(value));
    EXPECT_EQ(EncodeReal6(value), Real6Bytes{});
  }
}

// The width is a minimum, filled with blanks on the left, and the sign counts towards it: -7 in
// width 3 gets one blank. A number longer than the width is kept whole, as 12345 in width 3 is,
// and a width of zero or less adds nothing.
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
