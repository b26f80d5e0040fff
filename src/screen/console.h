#pragma once
// The text console: the 80x25 grid, the console window, the cursor and its
// shape, the current attribute, text output, keys, pauses and the fatal stop,
// and the state of the window toolkit drawn on it. One Console is installed
// at a time; the free functions below act on it.

#include <optional>
#include <string_view>

#include "screen/backend.h"
#include "screen/grid.h"
#include "screen/window_record.h"

struct Console {
  explicit Console(Backend& backend) : Device(&backend) {}

  Backend* Device;
  Grid Screen;
  // The console window, inclusive, in 0-based screen cells.
  int Left = 0, Top = 0, Right = Grid::Cols - 1, Bottom = Grid::Rows - 1;
  // The cursor in 0-based screen cells (always inside the window).
  int CursorX = 0, CursorY = 0;
  Attr TextAttr = 0x07;
  int CursorFirst = 6, CursorLast = 7;
  int VideoMode = 3;
  std::optional<std::uint8_t> PendingScan;
  // The window toolkit's (window_stack.h): the open windows, and the passes
  // of the delay loop between two growth steps of an exploding window.
  WindowStackState WindowStack;
  int ExplodeDelay = 500;
};

// Installs console as the one the free functions use and runs the console's
// start-up: records the video mode (7 on a monochrome device, else 3) and
// takes the attribute under the cursor as the current attribute.
void StartConsole(Console& console);
Console& TheConsole();

int StartupVideoMode();

// Console positions: (x column, y row), 1-based, relative to the console window.
void SetConsoleWindow(int x1, int y1, int x2, int y2);  // screen cells, inclusive
void ClearWindow();
void MoveTo(int x, int y);
struct CursorPos {
  int X;
  int Y;
};
CursorPos GetCursorPos();
void SetForeground(int colour);
void SetBackground(int colour);
void SetTextAttr(Attr attr);
Attr TextAttr();
// Writes text at the cursor in the current attribute, after width - length
// blanks when that is positive; wraps at the window's right edge and scrolls
// the window up below its bottom.
void PutText(std::string_view text, int width = 0);
void PutChar(char ch);

// The next key's character code; 0 for an extended key, whose scan code the
// next call returns. Ctrl-Break ends the program with exit code 255.
std::uint8_t WaitKey();
bool KeyWaiting();
// One whole key press: an extended key's scan code is read and dropped too.
std::uint8_t WaitKeyPress();
void PauseMs(int ms);
// Waits until a key press can be read or ms milliseconds have passed, and
// says whether one can; the key is left for the next reader.
bool KeyWithinMs(int ms);

void SetCursorShape(int first, int last);
bool CursorVisible();

SystemDate GetSystemDate();

// Direct cell access for the window toolkit, 1-based screen (row, col).
Cell GetCell(int row, int col);
void PutCell(int row, int col, Cell cell);
// Shows the grid as it stands and waits one explode step.
void ExplodePause(int passes);

// Restores the device and ends the program with this exit code.
[[noreturn]] void EndProgram(int code);
// Restores the device, writes "Runtime error NNN at LOC." on standard error
// and ends the program with the error number as its exit code.
[[noreturn]] void FatalStop(int errorNumber, std::string_view location);
