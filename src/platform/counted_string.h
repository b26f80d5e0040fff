#pragma once
// A text of fixed capacity stored as a length byte and the character bytes,
// as the data file and the menu record hold it. Only the first Length
// characters belong to the text; the bytes after them are kept as they are.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t Capacity>
struct CountedString {
  static_assert(Capacity >= 1 && Capacity <= 255);
  std::uint8_t Length = 0;
  std::array<char, Capacity> Chars{};

  CountedString() = default;
  CountedString(std::string_view text) { Assign(text); }                             // NOLINT: a text converts freely
  CountedString(const char* text) : CountedString(std::string_view(text)) {}         // NOLINT
  CountedString(const std::string& text) : CountedString(std::string_view(text)) {}  // NOLINT

  // Copies the length and the characters only, cut to the capacity, so that
  // the bytes beyond the new length keep whatever a longer text left there.
  void Assign(std::string_view text) {
    Length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(text.data(), Length, Chars.data());
  }
  std::string_view View() const { return {Chars.data(), Length}; }
  std::string Str() const { return std::string(View()); }
  bool Empty() const { return Length == 0; }

  friend bool operator==(const CountedString& a, const CountedString& b) { return a.View() == b.View(); }
};
