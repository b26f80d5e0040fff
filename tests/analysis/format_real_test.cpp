/*
 * Checks FormatReal's fixed-point text in two ways: exact strings for chosen edge cases, and
 * properties that must hold for many generated values. The table pins down rounding, signs, width
 * and the limit of eleven significant digits, where a wrong character matters. The random test
 * parses each text back and compares numbers, so it covers magnitudes and decimal counts the table
 * does not list.
 */
#include "analysis/format_real.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "record/real6.h"

TEST(FormatRealTest, FixedPointWithElevenDigitsAtMost) {
  struct Case {
    const char* name;
    double value;
    int width, decimals;
    std::string want;
  };
  // Two limits meet in these cases: the decimals asked for and eleven significant digits.
  // 1234567890.12 has twelve digits, so its last 2 is dropped and a zero fills the place, giving
  // 1234567890.10. The sign follows the value, not the digits shown: -0.001 gives "-0.00" but -0.0
  // gives "0.00".
  const Case cases[] = {
      {"half rounds away from zero", 0.125, 0, 2, "0.13"},
      {"first digit decides when none is kept", 0.005, 0, 2, "0.01"},
      {"below half of the last place", 0.004, 0, 2, "0.00"},
      {"negative shown as zero keeps its sign", -0.001, 0, 2, "-0.00"},
      {"far below the last place", 1e-30, 0, 2, "0.00"},
      {"smallest Real6", Real6Min, 0, 2, "0.00"},
      {"negative smallest Real6", -Real6Min, 0, 2, "-0.00"},
      {"zero", 0, 0, 2, "0.00"},
      {"negative zero has no sign", -0.0, 0, 2, "0.00"},
      {"negative", -5.25, 0, 2, "-5.25"},
      {"negative rounds away from zero", -0.125, 0, 2, "-0.13"},
      {"eleven digits, then zeros", 1234567890.12, 0, 2, "1234567890.10"},
      {"no exponent however large", 1e15, 0, 2, "1000000000000000.00"},
      {"largest Real6", Real6Max, 0, 2, "170141183460000000000000000000000000000.00"},
      {"largest negative Real6", -Real6Max, 0, 2, "-170141183460000000000000000000000000000.00"},
      {"carry out of the first digit", 9.999, 0, 2, "10.00"},
      {"carry through every digit", 99.996, 0, 2, "100.00"},
      {"carry when no digit is kept", 0.009, 0, 2, "0.01"},
      {"width right-aligns", 0, 12, 2, "        0.00"},
      {"width equal to the text", 12.5, 5, 2, "12.50"},
      {"width shorter never cuts", 1234.5, 3, 2, "1234.50"},
      {"negative width adds nothing", 1, -4, 2, "1.00"},
      {"no decimals, no point", 2.5, 0, 0, "3"},
      {"no decimals, half below one", 0.5, 0, 0, "1"},
      {"no decimals, under half", 0.4, 0, 0, "0"},
      {"no decimals, negative under half", -0.4, 0, 0, "-0"},
      {"eleven decimals", 0.1, 0, 11, "0.10000000000"},
      {"eleven decimals of a third", 1.0 / 3, 0, 11, "0.33333333333"},
      {"eleven decimals, rounded up", 2.0 / 3, 0, 11, "0.66666666667"},
      {"eleven decimals, leading zeros", 0.000123456789012345, 0, 11, "0.00012345679"},
      {"eleven decimals past eleven digits", 12.345678901234, 0, 11, "12.34567890100"},
      {"more than eleven decimals act as eleven", 1.0 / 3, 0, 12, "0.33333333333"},
      {"far more", 1.0 / 3, 0, 40, "0.33333333333"},
      {"negative decimals act as none", 2.5, 0, -1, "3"},
      // The double is 123456789.12459999...: twelve digits rounded would end
      // in 5 and carry the 2 up to 3, twelve truncated end in 4.
      {"twelfth digit truncated, not rounded", 123456789.1246, 0, 2, "123456789.12"},
      {"the same with eleven decimals", 0.1234567891246, 0, 11, "0.12345678912"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure, since all cases share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatReal(c.value, c.width, c.decimals), c.want);
  }
}

TEST(FormatRealTest, RandomValuesReadBackCloseAndPlain) {
  // Over the whole Real6 range and every count of decimals the text is plain
  // fixed point, and it reads back within half of its last place or within
  // what eleven significant digits can hold.
  std::mt19937_64 random(20240607);
  // With exponents up to 37 the product stays below about 1e38, under Real6Max, which is about
  // 1.7e38.
  std::uniform_real_distribution<double> mantissa(1, 10);
  std::uniform_int_distribution<int> exponent(-38, 37);
  std::uniform_int_distribution<int> decimals(0, 11);
  for (int i = 0; i < 20000; ++i) {
    // Odd rounds are negative, so both signs get half of the values.
    const double value = (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random));
    const int places = decimals(random);
    const std::string text = FormatReal(value, 0, places);
    SCOPED_TRACE(::testing::Message() << value << " with " << places << " decimals: " << text);
    // Rules out an exponent, padding, "inf" and "nan".
    ASSERT_EQ(text.find_first_not_of("-0123456789."), std::string::npos);
    double back = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    // The parse must use up the whole text, or a stray character in the middle would go unnoticed.
    ASSERT_EQ(ptr, text.data() + text.size());
    // The larger allowance wins. For 1234567890.12 with 2 decimals the text ends in .10 and is off
    // by 0.02, more than half of the last place, 0.005, but well within the relative 0.12. The
    // last factor leaves room for rounding in the doubles themselves.
    ASSERT_LE(std::fabs(back - value), std::max(0.5 * std::pow(10.0, -places), std::fabs(value) * 1e-10) * (1 + 1e-9));
  }
}
