/*
 * Pins the six-byte Real6 format bit by bit: known encodings, rounding, the zeros, and then random
 * input in both directions. EncodeReal6 and DecodeReal6 are checked against each other, and
 * RoundToReal6 must give what encoding and decoding in turn give. The comparisons are exact, since
 * saved records depend on the very bytes.
 */
#include "record/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The double of the given sign, binary exponent and 52-bit fraction.
double MakeDouble(bool negative, int exponent, std::uint64_t fraction52) {
  // The fraction is scaled into 0 to just under 1, and the leading 1 is added before the exponent
  // applies: fraction 2^51 with exponent 1 gives 1.5 * 2 = 3.
  const double magnitude = std::ldexp(1.0 + std::ldexp(double(fraction52), -52), exponent);
  return negative ? -magnitude : magnitude;
}

}  // namespace

TEST(Real6Test, KnownBytesBothWays) {
  struct Case {
    double value;
    Real6Bytes bytes;
  };
  // The first byte is the binary exponent plus 129, and the top bit of the last byte is the sign.
  // 12.75 is 1.59375 * 2^3, so the first byte is 132, or 0x84, and the last holds 0.59375 * 128 =
  // 76, or 0x4C.
  const Case cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0x00}},
      {0.5, {0x80, 0, 0, 0, 0, 0x00}},
      {100.0, {0x87, 0, 0, 0, 0, 0x48}},
      {12.75, {0x84, 0, 0, 0, 0, 0x4C}},
      {1000.0, {0x8A, 0, 0, 0, 0, 0x7A}},
      {-2.5, {0x82, 0, 0, 0, 0, 0xA0}},
      // The low bytes come first, as a fraction of 1 + 2^-39 shows.
      {1 + 0x1p-39, {0x81, 0x01, 0, 0, 0, 0x00}},
      {Real6Min, {0x01, 0, 0, 0, 0, 0x00}},
      {Real6Max, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {-Real6Max, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeReal6(c.value), c.bytes);
    EXPECT_EQ(DecodeReal6(c.bytes), c.value);
  }
}

TEST(Real6Test, RoundsToThirtyNineFractionBitsTiesToEven) {
  struct Case {
    const char* name;
    double in, want;
  };
  // Near 1 a unit is 2^-39 and a tie lies at 2^-40. 1 + 3 * 2^-40 is one and a half units up, so
  // it goes to the even two units, 1 + 2^-38.
  const Case cases[] = {
      {"exact stays exact", 1234.5, 1234.5},
      {"under half a unit: down", 1 + 0x1p-41, 1.0},
      {"over half a unit: up", 1 + 0x1p-40 + 0x1p-52, 1 + 0x1p-39},
      {"tie, even below: down", 1 + 0x1p-40, 1.0},
      {"tie, odd below: up", 1 + 0x3p-40, 1 + 0x1p-38},
      {"sign is symmetric", -1 - 0x3p-40, -1 - 0x1p-38},
      {"carry into the exponent", 2 - 0x1p-41, 2.0},
      {"smallest magnitude kept", 0x1p-128, 0x1p-128},
      {"below it: zero, not rounded up", 0x1p-128 - 0x1p-181, 0.0},
      {"far below it: zero", 0x1p-129, 0.0},
      {"negative below it: zero", -0x1p-129, 0.0},
      {"beyond the largest: the largest", 0x1p127, Real6Max},
      {"negative beyond it: the largest negative", -0x1p127, -Real6Max},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeReal6(EncodeReal6(c.in)), c.want);  // exact on purpose: the format is bit-exact
    EXPECT_EQ(RoundToReal6(c.in), c.want);
  }
}

TEST(Real6Test, EveryZeroIsSixZeroBytes) {
  // NaN has no Real6 form and is stored as zero, as are magnitudes below Real6Min.
  for (double zero : {0.0, -0.0, 0x1p-140, -0x1p-140, std::nan("")}) {
    SCOPED_TRACE(zero);
    EXPECT_EQ(EncodeReal6(zero), Real6Bytes{});
  }
  // A negative zero would print as "-0.00" on the report.
  EXPECT_FALSE(std::signbit(RoundToReal6(-0.0)));
}

TEST(Real6Test, ExponentByteZeroReadsZeroWhateverFollows) {
  const Real6Bytes cases[] = {
      {0, 0, 0, 0, 0, 0}, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0, 0, 0x80}, {0, 0x12, 0x34, 0x56, 0x78, 0x9A}};
  for (const Real6Bytes& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const double value = DecodeReal6(bytes);
    EXPECT_EQ(value, 0.0);
    // The sign bit is ignored as well: a last byte of 0x80 still gives a positive zero.
    EXPECT_FALSE(std::signbit(value));
  }
}

TEST(Real6Test, RandomBytesComeBackCanonical) {
  std::mt19937 random(20240607);
  // Drawn as int, because the standard distribution is not defined for 8-bit types.
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 100000; ++i) {
    Real6Bytes bytes;
    for (auto& b : bytes) b = std::uint8_t(byte(random));
    if (i % 16 == 0) bytes[0] = 0;  // zero with garbage behind it, often enough to matter
    SCOPED_TRACE(::testing::PrintToString(bytes));
    // Patterns with exponent byte zero collapse into one zero; any other pattern is the sole
    // encoding of its value and must return unchanged.
    const Real6Bytes canonical = bytes[0] == 0 ? Real6Bytes{} : bytes;
    ASSERT_EQ(EncodeReal6(DecodeReal6(bytes)), canonical);
  }
}

TEST(Real6Test, RandomDoublesStayWithinHalfAUnit) {
  std::mt19937_64 random(20240607);
  // The exponents a Real6 can hold: first bytes 1 to 255, less 129.
  std::uniform_int_distribution<int> exponent(-128, 126);
  std::uniform_int_distribution<std::uint64_t> fraction(0, (std::uint64_t{1} << 52) - 1);
  for (int i = 0; i < 100000; ++i) {
    const int e = exponent(random);
    const double value = MakeDouble(i % 2 == 1, e, fraction(random));
    // Values past the largest are clamped to it, which can move them by more than the half unit
    // allowed below.
    if (std::fabs(value) > Real6Max) continue;  // no record holds it
    SCOPED_TRACE(value);
    const double rounded = RoundToReal6(value);
    // A unit at exponent e is 2^(e-39), so half of one is 2^(e-40).
    ASSERT_LE(std::fabs(rounded - value), std::ldexp(1.0, e - 40));
    ASSERT_EQ(RoundToReal6(rounded), rounded);  // a Real6 value is kept as it is
  }
}
