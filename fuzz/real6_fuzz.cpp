// The six-byte real at its byte level: any six bytes decode to the value they
// stand for and encode back to their canonical form; any double encodes to
// the nearest Real6, ties to even, or to the documented value outside the range.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "real6_reference.h"
#include "record/real6.h"

namespace {

void CheckBytes(const Real6Bytes& bytes) {
  const double value = DecodeReal6(bytes);
  Require(std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(ReferenceReal6(bytes)),
          "six bytes decode to the value the format gives them");
  // Byte 0 zero means zero whatever the rest holds, and zero is six zero bytes.
  const Real6Bytes canonical = bytes[0] == 0 ? Real6Bytes{} : bytes;
  Require(EncodeReal6(value) == canonical, "decode then encode gives the canonical bytes");
}

void CheckDouble(double x) {
  const Real6Bytes bytes = EncodeReal6(x);
  const double back = DecodeReal6(bytes);
  Require(bytes[0] != 0 || bytes == Real6Bytes{}, "an encoded zero is six zero bytes");
  if (std::isnan(x)) return Require(bytes == Real6Bytes{}, "NaN encodes as zero");
  const double magnitude = std::fabs(x);
  if (magnitude < Real6Min) return Require(bytes == Real6Bytes{}, "below the smallest magnitude: zero");
  if (magnitude > Real6Max)
    return Require(back == std::copysign(Real6Max, x), "beyond the range: the largest of its sign");

  Require(std::signbit(back) == std::signbit(x), "the sign is kept");
  // The unit of the 39th fraction bit in x's own binade. back lies within a
  // factor of two of x, so the subtraction is exact.
  const double unit = std::ldexp(1.0, std::ilogb(x) - 39);
  const double error = std::fabs(back - x);
  Require(error <= unit / 2, "within half a unit of the 39th fraction bit");
  // The lowest fraction bit is bit 0 of byte 1.
  if (error == unit / 2) Require((bytes[1] & 1) == 0, "a tie goes to the even fraction");
  Require(RoundToReal6(back) == back, "a Real6 value encodes to itself");
}

// The same bits with the exponent folded into the Real6 range and a little
// beyond each end, where most of the format's boundaries are.
double Folded(std::uint64_t bits) {
  constexpr int Span = 126 + 128 + 5;  // binades 2^-130 .. 2^128
  const int exponent = int(bits >> 52 & 0x7FF) % Span - 130;
  const std::uint64_t biased = std::uint64_t(exponent + 1023) << 52;
  return std::bit_cast<double>((bits & ~(std::uint64_t{0x7FF} << 52)) | biased);
}

}  // namespace

// Six bytes of a Real6, then the eight bytes of a double, zeros where short.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = TakeBytes<Real6Bytes>(data, size);
  const auto bits = TakeBytes<std::uint64_t>(data, size);
  CheckBytes(bytes);
  CheckDouble(std::bit_cast<double>(bits));
  CheckDouble(Folded(bits));
  return 0;
}
