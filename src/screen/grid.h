#pragma once
// The 80x25 screen as a grid of cells: a code-page 437 character and an
// attribute each. Both backends and the console share this one model.

#include <array>
#include <cassert>
#include <cstdint>

// Foreground colour 0-15 in the low four bits, background 0-7 in the next three.
using Attr = std::uint8_t;

struct Cell {
  std::uint8_t Ch = ' ';
  Attr A = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Grid {
  static constexpr int Cols = 80;
  static constexpr int Rows = 25;
  std::array<Cell, Cols * Rows> Cells{};

  // x and y count from 0 here; the console and the toolkit convert.
  Cell& At(int x, int y) {
    assert(x >= 0 && x < Cols && y >= 0 && y < Rows);
    return Cells[y * Cols + x];
  }
  const Cell& At(int x, int y) const {
    assert(x >= 0 && x < Cols && y >= 0 && y < Rows);
    return Cells[y * Cols + x];
  }
  friend bool operator==(const Grid&, const Grid&) = default;
};
