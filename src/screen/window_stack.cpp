/*
 * Draws framed windows straight into the console's cell grid and keeps a stack of records, so that
 * closing a window can put back the cells it covered. Opening notes the cursor in the window
 * below, copies the cells, draws, pushes the record and narrows the console window to the
 * interior; closing undoes this from the top down. InitWindows must run first, because level 0 is
 * what the other functions fall back on. The positioned writes go by absolute cells and drop
 * whatever lies off the grid, so a box may hang over an edge.
 */
#include "screen/window_stack.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "screen/console.h"

namespace {

std::vector<WindowRecord>& Levels() { return TheConsole().WindowStack.Levels; }

// Top-left, top-right, bottom-left, bottom-right, vertical, horizontal.
constexpr std::array<std::array<std::uint8_t, 6>, 3> FrameChars = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {218, 191, 192, 217, 179, 196},
    {201, 187, 200, 188, 186, 205},
}};

constexpr std::uint8_t ShadowChar = 176;

bool OnScreen(int row, int col) { return row >= 1 && row <= Grid::Rows && col >= 1 && col <= Grid::Cols; }

void Put(int row, int col, std::uint8_t ch, Attr attr) {
  if (OnScreen(row, col)) PutCell(row, col, Cell{ch, attr});
}

void DrawFrame(int row, int col, int height, int width, Attr textAttr, Attr frameAttr, int frameStyle) {
  // A style outside 0 to 2 takes the nearest set, so the lookup stays in range.
  const auto& f = FrameChars[std::clamp(frameStyle, 0, 2)];
  const int bottom = row + height - 1;
  const int right = col + width - 1;
  for (int r = row; r <= bottom; ++r) {
    for (int c = col; c <= right; ++c) {
      const bool top = r == row, low = r == bottom, left = c == col, rightEdge = c == right;
      if (top || low) {
        const std::uint8_t ch = left ? f[top ? 0 : 2] : rightEdge ? f[top ? 1 : 3] : f[5];
        Put(r, c, ch, frameAttr);
      } else if (left || rightEdge) {
        Put(r, c, f[4], frameAttr);
      } else {
        Put(r, c, ' ', textAttr);
      }
    }
  }
}

// The shadow starts one row down and two columns in. A box at (11,10), 3 high and 61 wide, gets
// columns 71 and 72 on rows 12 and 13, then row 14 from column 12 to 72.
void DrawShadow(int row, int col, int height, int width, Attr shadowAttr) {
  for (int r = row + 1; r <= row + height - 1; ++r) {
    Put(r, col + width, ShadowChar, shadowAttr);
    Put(r, col + width + 1, ShadowChar, shadowAttr);
  }
  for (int c = col + 2; c <= col + width + 1; ++c) Put(row + height, c, ShadowChar, shadowAttr);
}

// The frame grows from a 3x3 box at the centre, each step up to three columns
// to each side and one row up and down, shown and held for ExplodeDelay passes.
void Explode(int row, int col, int height, int width, Attr textAttr, Attr frameAttr, int frameStyle) {
  const int bottom = row + height - 1, right = col + width - 1;
  int top = std::max(row, row + height / 2 - 1), low = std::min(bottom, top + 2);
  int left = std::max(col, col + width / 2 - 1), rightEdge = std::min(right, left + 2);
  // For a 25 by 80 box at (1,1) the first frame spans rows 12 to 14 and columns 40 to 42. The
  // clamps stop each side at its final place, which ends the loop; the full-size frame is left to
  // Draw.
  while (top != row || low != bottom || left != col || rightEdge != right) {
    DrawFrame(top, left, low - top + 1, rightEdge - left + 1, textAttr, frameAttr, frameStyle);
    ExplodePause(TheConsole().ExplodeDelay);
    top = std::max(row, top - 1);
    low = std::min(bottom, low + 1);
    left = std::max(col, left - 3);
    rightEdge = std::min(right, rightEdge + 3);
  }
}

void Draw(int row, int col, int height, int width, Attr textAttr, Attr frameAttr, int frameStyle, Attr shadowAttr,
          int shadowType, int explode) {
  if (explode == 1) Explode(row, col, height, width, textAttr, frameAttr, frameStyle);
  DrawFrame(row, col, height, width, textAttr, frameAttr, frameStyle);
  if (shadowType == 6) DrawShadow(row, col, height, width, shadowAttr);
}

void UseAsConsoleWindow(const WindowRecord& w) {
  // Told apart by address, so w must be the element in Levels, not a copy. Level 0 has no frame
  // and gets the whole grid; other windows get the area inside theirs.
  if (&w == &Levels().front()) {
    SetConsoleWindow(1, 1, Grid::Cols, Grid::Rows);
  } else {
    SetConsoleWindow(w.Col + 1, w.Row + 1, w.Col + w.Width - 2, w.Row + w.Height - 2);
  }
  SetTextAttr(w.TextAttr);
}

}  // namespace

// Bit 16 of fg becomes the attribute's top bit: fg 30 on bg 1 gives 14 + 16 + 128 = 158.
Attr MakeAttr(int fg, int bg) { return static_cast<Attr>((fg & 15) + 16 * (bg & 7) + ((fg & 16) != 0 ? 128 : 0)); }

void InitWindows() {
  Console& c = TheConsole();
  WindowRecord screen;
  screen.TextAttr = screen.FrameAttr = c.TextAttr;
  screen.CursorX = c.CursorX;
  screen.CursorY = c.CursorY;
  c.WindowStack.Levels.assign(1, screen);
  // Room for level 0 and MaxWindows more, so that pushing a window within that limit doesn't move
  // the records and references from TopWindow to the levels below stay valid.
  c.WindowStack.Levels.reserve(MaxWindows + 1);
  c.ExplodeDelay = 500;
}

void SetExplodeDelay(int passes) { TheConsole().ExplodeDelay = passes; }

const WindowRecord& TopWindow() { return Levels().back(); }

int OpenWindowCount() { return static_cast<int>(Levels().size()) - 1; }

void OpenWindow(int row, int col, int height, int width, Attr textAttr, Attr frameAttr, int frameStyle, Attr shadowAttr,
                int shadowType, int explode) {
  assert(OpenWindowCount() < MaxWindows);
  const Console& c = TheConsole();
  // Kept in the record below, before the new window is set up, since CloseWindow reads it from the
  // level it uncovers.
  Levels().back().CursorX = c.CursorX;
  Levels().back().CursorY = c.CursorY;

  WindowRecord w;
  w.Row = row;
  w.Col = col;
  w.Height = height;
  w.Width = width;
  w.TextAttr = textAttr;
  w.FrameAttr = frameAttr;
  w.FrameStyle = frameStyle;
  w.ShadowType = shadowType;
  // A shadow also covers the row below and two columns to the right.
  const int extraRows = shadowType == 6 ? 1 : 0, extraCols = shadowType == 6 ? 2 : 0;
  w.SavedRow = std::max(1, row);
  w.SavedCol = std::max(1, col);
  // Clipped to the grid so that only real cells are read and later restored. The box at (11,10), 3
  // by 61 with a shadow, saves 4 rows of 63 cells.
  w.SavedHeight = std::min(Grid::Rows, row + height - 1 + extraRows) - w.SavedRow + 1;
  w.SavedWidth = std::min(Grid::Cols, col + width - 1 + extraCols) - w.SavedCol + 1;
  w.Beneath.reserve(static_cast<std::size_t>(std::max(0, w.SavedHeight * w.SavedWidth)));
  for (int r = 0; r < w.SavedHeight; ++r)
    for (int k = 0; k < w.SavedWidth; ++k) w.Beneath.push_back(GetCell(w.SavedRow + r, w.SavedCol + k));

  // Must follow the saving above, or the window's own cells would be restored on closing. Explode
  // stays inside the same rectangle, so its frames need no saving.
  Draw(row, col, height, width, textAttr, frameAttr, frameStyle, shadowAttr, shadowType, explode);
  Levels().push_back(std::move(w));
  UseAsConsoleWindow(Levels().back());
}

void CloseWindow() {
  // Level 0 is never popped, so Levels().back() stays valid; an extra call does nothing.
  if (OpenWindowCount() == 0) return;
  const WindowRecord& w = Levels().back();
  auto cell = w.Beneath.begin();
  // Same row-by-row order as the saving loop in OpenWindow, as Beneath holds no positions.
  for (int r = 0; r < w.SavedHeight; ++r)
    for (int k = 0; k < w.SavedWidth; ++k) PutCell(w.SavedRow + r, w.SavedCol + k, *cell++);
  // Ends the life of w and its cells, so they have to be written back before this.
  Levels().pop_back();

  const WindowRecord& top = Levels().back();
  UseAsConsoleWindow(top);
  Console& c = TheConsole();
  c.CursorX = top.CursorX;
  c.CursorY = top.CursorY;
}

void DrawBox(int row, int col, int height, int width, Attr textAttr, Attr frameAttr, int frameStyle, Attr shadowAttr,
             int shadowType, int explode) {
  Draw(row, col, height, width, textAttr, frameAttr, frameStyle, shadowAttr, shadowType, explode);
}

// Consecutive cells, as in video memory: a text past column 80 goes on at the
// start of the next row and stops at the end of the screen.
void WriteAt(int row, int col, std::string_view text, Attr attr) {
  // Row 1, column 81 gives offset 80, which is row 2, column 1. Characters before the first cell
  // are skipped but still counted, so the rest keep their places.
  int offset = (row - 1) * Grid::Cols + (col - 1);
  for (char ch : text) {
    if (offset >= 0 && offset < Grid::Cols * Grid::Rows)
      PutCell(offset / Grid::Cols + 1, offset % Grid::Cols + 1, Cell{static_cast<std::uint8_t>(ch), attr});
    ++offset;
  }
}

void WriteWindowTitle(int position, Attr attr, std::string_view text) {
  const WindowRecord& w = TopWindow();
  const int length = static_cast<int>(text.size());
  const int row = position <= 3 ? w.Row : w.Row + w.Height - 1;
  int col = w.Col + 2;
  if (position == 2 || position == 5) col = w.Col + w.Width / 2 - length / 2;
  // Leaves one frame cell between the text and the right corner, as the left position does at its
  // side. Centred, 19 characters on an 80-wide window at column 1 start at 1 + 40 - 9 = 32.
  if (position == 3 || position == 6) col = w.Col + w.Width - length - 2;
  WriteAt(row, col, text, attr);
}

// Counts from the frame's corner, so (1,1) is the first cell inside the frame.
void WriteInWindow(int row, int col, std::string_view text) {
  const WindowRecord& w = TopWindow();
  WriteAt(w.Row + row, w.Col + col, text, w.TextAttr);
}

void WriteCentered(int row, int colFrom, int colTo, std::string_view text, Attr attr) {
  // Both halves round down; colTo is one past the last column, as WriteCenteredInWindow passes it.
  WriteAt(row, colFrom + (colTo - colFrom) / 2 - static_cast<int>(text.size()) / 2, text, attr);
}

void WriteCenteredInWindow(int row, std::string_view text) {
  const WindowRecord& w = TopWindow();
  WriteCentered(w.Row + row, w.Col, w.Col + w.Width, text, w.TextAttr);
}

void FillArea(int row, int col, int height, int width, char ch, Attr attr) {
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c) Put(r, c, static_cast<std::uint8_t>(ch), attr);
}

void SetAreaAttr(int row, int col, int height, int width, Attr attr) {
  // Changes colours only: each cell's character is read back and kept, and the bounds test comes
  // before that read.
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c)
      if (OnScreen(r, c)) PutCell(r, c, Cell{GetCell(r, c).Ch, attr});
}

int DetectAdapter() {
  const int colours = TheConsole().Device->Colours();
  if (colours <= 0) return 0;
  if (colours < 16) return 1;
  if (colours < 256) return 2;
  return 4;
}

// The shape is kept: only the bit that hides the cursor is set.
void HideCursor() {
  const Console& c = TheConsole();
  SetCursorShape(c.CursorFirst | 0x20, c.CursorLast);
}

void ShowCursor() {
  if (StartupVideoMode() == 7) {
    SetCursorShape(11, 12);
  } else {
    SetCursorShape(6, 7);
  }
}
