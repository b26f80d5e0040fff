/*
 * Checks how text becomes a six-byte real and which words refuse it. The first test goes from a
 * random value through ShortestReal6 to text, through ReadNumberCell back to a number, and
 * compares the encoded bytes. The second feeds hand-picked texts to ReadNumberCell and compares
 * both halves of its answer, the optional Value and the Problem.
 */
#include "imports/number_cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "record/exported_text.h"
#include "record/real6.h"

// Each figure is written in its shortest form: the reading side must land on
// exactly the same six bytes for any value, not just the ones chosen above.
TEST(NumberCellTest, AnySixByteRealSurvivesItsShortestText) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(12);
  for (int i = 0; i < 20000; ++i) {
    const int exponent = int(random() % 255) - 127;
    // The shift keeps 39 of the 64 bits, and the scale 2^-39 puts them below 1. The fraction so
    // runs from 1, all bits clear, to 2 - 2^-39, all bits set.
    const double fraction = 1 + double(random() >> 25) * 0x1p-39;
    const double value = RoundToReal6(std::ldexp(random() % 2 ? -fraction : fraction, exponent));
    const NumberCell read = ReadNumberCell(ShortestReal6(value));
    // Must stop the test here: the next line dereferences Value.
    ASSERT_TRUE(read.Value) << ShortestReal6(value);
    ASSERT_EQ(EncodeReal6(*read.Value), EncodeReal6(value)) << ShortestReal6(value);
  }
}

TEST(NumberCellTest, ReadsNumbersAsPlainDecimalsWithinTheSixByteRange) {
  struct Case {
    const char* text;
    std::optional<double> want;  // nullopt: refused
    // A row that leaves this out expects an empty problem.
    const char* problem = "";
  };
  static constexpr const char* Hint =
      "is not a number: write decimals with a point and thousands in groups of three, as in 1,234.5";
  // 1.2 and 0.02 have no finite binary form, so their wants are rounded to six bytes first; 12.5
  // is exact as it stands.
  const Case cases[] = {
      {"", 0.0},
      {"  ", 0.0},
      {" 12.5 ", 12.5},
      {"+7", 7.0},
      {"-0", 0.0},
      {"1.", 1.0},
      {".25", 0.25},
      {"1.5e3", 1500.0},
      {"2E-2", RoundToReal6(0.02)},
      {"1.2", RoundToReal6(1.2)},
      {"1,200", 1200.0},
      {"383,285,000,000", 383285000000.0},
      {"\t2.5B\t", 2500000000.0},
      {"1,5", std::nullopt, Hint},
      {"-1,5e3", std::nullopt, Hint},
      {"1,2345", std::nullopt, Hint},
      {"12,5K", std::nullopt, Hint},
      {"1.5,000", std::nullopt, Hint},
      {"a,b", std::nullopt, "is not a number"},
      {"$5", std::nullopt, "is not a number"},
      {"5%", std::nullopt, "is not a number"},
      {"NaN", std::nullopt, "is not a number"},
      {"inf", std::nullopt, "is not a number"},
      {"0x10", std::nullopt, "is not a number"},
      {"1e", std::nullopt, "is not a number"},
      {".", std::nullopt, "is not a number"},
      {"--1", std::nullopt, "is not a number"},
      {"1 2", std::nullopt, "is not a number"},
      {"1.7014118346e38", RoundToReal6(1.7014118346e38)},
      {"1.7015e38", std::nullopt, "is larger than 1.7E38, the largest number a data file holds"},
      {"-1e39", std::nullopt, "is less than -1.7E38, the lowest number a data file holds"},
      {"1e999", std::nullopt, "is larger than 1.7E38, the largest number a data file holds"},
      {"2.94e-39", RoundToReal6(2.94e-39)},
      {"1e-40", std::nullopt, "is nearer 0 than 2.9E-39, the nearest a number other than 0 in a data file comes"},
      {"-1e-999", std::nullopt, "is nearer 0 than 2.9E-39, the nearest a number other than 0 in a data file comes"},
      {"0e999", 0.0},
      {"0.000e-999", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NumberCell got = ReadNumberCell(c.text);
    // Compares exactly, without a tolerance, but -0.0 equals 0.0, so "-0" may give either zero.
    EXPECT_EQ(got.Value, c.want);
    EXPECT_EQ(got.Problem, c.problem);
  }
}
