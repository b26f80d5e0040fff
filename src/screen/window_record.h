#pragma once
// The window toolkit's records: one open window, and the stack of them that
// each console keeps, so that a fresh console starts with a fresh stack.

#include <vector>

#include "screen/grid.h"

struct WindowRecord {
  int Row = 1, Col = 1, Height = Grid::Rows, Width = Grid::Cols;
  Attr TextAttr = 0x07, FrameAttr = 0x07;
  int FrameStyle = 0;
  int ShadowType = 0;
  // The cells this window covers (with its shadow), saved when it opened.
  int SavedRow = 1, SavedCol = 1, SavedHeight = 0, SavedWidth = 0;
  std::vector<Cell> Beneath;
  // The cursor (0-based screen cell) when the window above this one opened.
  int CursorX = 0, CursorY = 0;
};

constexpr int MaxWindows = 30;

struct WindowStackState {
  std::vector<WindowRecord> Levels;  // Levels[0] is the whole screen
};
