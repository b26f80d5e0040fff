#pragma once
// A cell of a number column as an import reads it: the plain decimals the
// input fields read, within the six-byte range, or why it is not one.

#include <optional>
#include <string_view>

// The cell's value rounded to a six-byte real; nullopt with why when it is
// not a plain decimal in range.
struct NumberCell {
  std::optional<double> Value{};
  std::string_view Problem{};
};
NumberCell ReadNumberCell(std::string_view text);
