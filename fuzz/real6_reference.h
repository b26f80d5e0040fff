#pragma once
// A second reading of the six-byte real, written from the format alone, for
// the fuzz targets to hold the decoder against.

#include <cmath>

#include "record/real6.h"

// (-1)^s * (1 + f / 2^39) * 2^(e - 129); every step is exact in a double,
// because 1 + f / 2^39 needs only 40 bits.
inline double ReferenceReal6(const Real6Bytes& bytes) {
  if (bytes[0] == 0) return 0;
  double fraction = 0;
  for (int i = 1; i <= 5; ++i) {
    const int byte = i == 5 ? bytes[5] & 0x7F : bytes[i];
    fraction += std::ldexp(byte, 8 * (i - 1) - 39);
  }
  const double magnitude = std::ldexp(1 + fraction, bytes[0] - 129);
  return bytes[5] & 0x80 ? -magnitude : magnitude;
}
