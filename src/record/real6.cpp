#include "record/real6.h"

#include <bit>
#include <cmath>

namespace {

constexpr int Bias = 129;
constexpr int FractionBits = 39;
constexpr int DroppedBits = 52 - FractionBits;  // of a double's 52-bit fraction
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << FractionBits) - 1;
constexpr std::uint64_t SignBit = std::uint64_t{1} << FractionBits;

}  // namespace

double DecodeReal6(const Real6Bytes& bytes) {
  if (bytes[0] == 0) return 0;
  std::uint64_t field = 0;
  for (int i = 5; i >= 1; --i) field = field << 8 | bytes[i];
  // The 40-bit significand and the scale are both exact in a double.
  const double magnitude = std::ldexp(double((field & FractionMask) | SignBit), bytes[0] - Bias - FractionBits);
  return (field & SignBit) ? -magnitude : magnitude;
}

Real6Bytes EncodeReal6(double value) {
  if (std::isnan(value) || std::fabs(value) < Real6Min) return {};
  // Nothing in range rounds past the largest Real6, so only a caller that
  // ignored the range gets here; it gets the nearest value the format has.
  if (std::fabs(value) > Real6Max) value = std::copysign(Real6Max, value);

  // Integer rounding on the bits, so the result never depends on the
  // floating-point rounding mode.
  const auto bits = std::bit_cast<std::uint64_t>(value);
  int exponent = int(bits >> 52 & 0x7ff) - 1023;
  std::uint64_t fraction = (bits & ((std::uint64_t{1} << 52) - 1)) >> DroppedBits;
  const std::uint64_t rest = bits & ((std::uint64_t{1} << DroppedBits) - 1);
  constexpr std::uint64_t half = std::uint64_t{1} << (DroppedBits - 1);
  if (rest > half || (rest == half && (fraction & 1))) ++fraction;
  if (fraction > FractionMask) {  // the carry reached the implicit leading 1
    fraction = 0;
    ++exponent;
  }

  const std::uint64_t field = fraction | (std::signbit(value) ? SignBit : 0);
  Real6Bytes bytes;
  bytes[0] = std::uint8_t(exponent + Bias);
  for (int i = 1; i <= 5; ++i) bytes[i] = std::uint8_t(field >> (8 * (i - 1)));
  return bytes;
}

double RoundToReal6(double value) { return DecodeReal6(EncodeReal6(value)); }
