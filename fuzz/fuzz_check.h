#pragma once
// What a fuzz target does when one of its properties fails, and the plain
// reading of fuzz input shared by the targets.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A wrong answer must end the run like a crash, so that libFuzzer keeps the
// input that caused it; the message says which property failed.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %s\n", property);
  std::abort();
}

// The next sizeof(T) bytes of the input, zeros where it ran out.
template <typename T>
T TakeBytes(const std::uint8_t*& data, std::size_t& size) {
  unsigned char raw[sizeof(T)] = {};
  const std::size_t n = size < sizeof(T) ? size : sizeof(T);
  if (n > 0) std::memcpy(raw, data, n);
  data += n;
  size -= n;
  T value;
  std::memcpy(&value, raw, sizeof(T));
  return value;
}
