#pragma once
// The six-byte real number of the data file: byte 0 the exponent biased by
// 129 (0 means zero), bytes 1-5 a 39-bit fraction and the sign in the top bit,
// least significant byte first. Pure functions; no state.

#include <array>
#include <cstdint>

using Real6Bytes = std::array<std::uint8_t, 6>;

// The smallest and largest magnitudes a Real6 holds: 2^-128 and (2 - 2^-39) * 2^126.
constexpr double Real6Min = 0x1p-128;
constexpr double Real6Max = 0x1.fffffffffep126;

// Exact: every Real6 is a double.
double DecodeReal6(const Real6Bytes& bytes);
// Rounds the fraction to 39 bits, ties to even. A magnitude below Real6Min and
// zero of either sign give six zero bytes. No record holds a magnitude above
// Real6Max; one passed anyway gives the largest of its sign, and NaN gives zero.
Real6Bytes EncodeReal6(double value);
// The double that EncodeReal6 then DecodeReal6 give.
double RoundToReal6(double value);
