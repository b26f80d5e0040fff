#include "screen/console.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace {

Console* current = nullptr;

Console& C() {
  assert(current != nullptr && "StartConsole first");
  return *current;
}

void Present() {
  Console& c = C();
  c.Device->Present(c.Screen, {c.CursorX, c.CursorY, CursorVisible()});
}

void BlankRow(Console& c, int y) {
  for (int x = c.Left; x <= c.Right; ++x) c.Screen.At(x, y) = Cell{' ', c.TextAttr};
}

// Moves the window's rows up by one; the new bottom row is blank.
void ScrollUp(Console& c) {
  for (int y = c.Top; y < c.Bottom; ++y)
    for (int x = c.Left; x <= c.Right; ++x) c.Screen.At(x, y) = c.Screen.At(x, y + 1);
  BlankRow(c, c.Bottom);
}

}  // namespace

void StartConsole(Console& console) {
  current = &console;
  console.VideoMode = console.Device->Colours() == 0 ? 7 : 3;
  console.TextAttr = console.Screen.At(console.CursorX, console.CursorY).A;
}

Console& TheConsole() { return C(); }

int StartupVideoMode() { return C().VideoMode; }

void SetConsoleWindow(int x1, int y1, int x2, int y2) {
  Console& c = C();
  if (x1 < 1 || y1 < 1 || x2 > Grid::Cols || y2 > Grid::Rows || x1 > x2 || y1 > y2) return;
  c.Left = x1 - 1;
  c.Top = y1 - 1;
  c.Right = x2 - 1;
  c.Bottom = y2 - 1;
  c.CursorX = c.Left;
  c.CursorY = c.Top;
}

void ClearWindow() {
  Console& c = C();
  for (int y = c.Top; y <= c.Bottom; ++y) BlankRow(c, y);
  c.CursorX = c.Left;
  c.CursorY = c.Top;
}

void MoveTo(int x, int y) {
  Console& c = C();
  const int sx = c.Left + x - 1;
  const int sy = c.Top + y - 1;
  if (x < 1 || y < 1 || sx > c.Right || sy > c.Bottom) return;
  c.CursorX = sx;
  c.CursorY = sy;
}

CursorPos GetCursorPos() {
  const Console& c = C();
  return {c.CursorX - c.Left + 1, c.CursorY - c.Top + 1};
}

void SetForeground(int colour) {
  Console& c = C();
  c.TextAttr = static_cast<Attr>((c.TextAttr & 0x70) | (colour & 0x0F));
}

// Only the low three bits of a background colour are kept: there is no blinking.
void SetBackground(int colour) {
  Console& c = C();
  c.TextAttr = static_cast<Attr>((c.TextAttr & 0x0F) | ((colour & 0x07) << 4));
}

void SetTextAttr(Attr attr) { C().TextAttr = attr; }

Attr TextAttr() { return C().TextAttr; }

// The cursor never rests past the right edge or below the bottom: a character
// on the last cell of a row wraps at once, and on the window's last cell it
// scrolls at once, as the console's text output always has.
void PutChar(char ch) {
  Console& c = C();
  c.Screen.At(c.CursorX, c.CursorY) = Cell{static_cast<std::uint8_t>(ch), c.TextAttr};
  if (++c.CursorX <= c.Right) return;
  c.CursorX = c.Left;
  if (++c.CursorY <= c.Bottom) return;
  c.CursorY = c.Bottom;
  ScrollUp(c);
}

void PutText(std::string_view text, int width) {
  for (int i = static_cast<int>(text.size()); i < width; ++i) PutChar(' ');
  for (char ch : text) PutChar(ch);
}

std::uint8_t WaitKey() {
  Console& c = C();
  if (c.PendingScan) {
    const std::uint8_t scan = *c.PendingScan;
    c.PendingScan.reset();
    return scan;
  }
  Present();
  const KeyPress key = c.Device->ReadKey();
  if (key.Break) EndProgram(255);
  if (key.Code == 0) c.PendingScan = key.Scan;
  return key.Code;
}

bool KeyWaiting() {
  Console& c = C();
  return c.PendingScan.has_value() || c.Device->KeyWaiting();
}

std::uint8_t WaitKeyPress() {
  const std::uint8_t code = WaitKey();
  if (code == 0) WaitKey();
  return code;
}

void PauseMs(int ms) {
  Present();
  C().Device->PauseMs(ms);
}

bool KeyWithinMs(int ms) {
  Console& c = C();
  if (c.PendingScan) return true;
  Present();
  return c.Device->WaitForKey(ms);
}

void SetCursorShape(int first, int last) {
  Console& c = C();
  c.CursorFirst = first;
  c.CursorLast = last;
}

// Scan line 32 and up (bit 5 of the first line) hides the cursor.
bool CursorVisible() { return (C().CursorFirst & 0x20) == 0; }

SystemDate GetSystemDate() { return C().Device->Today(); }

Cell GetCell(int row, int col) { return C().Screen.At(col - 1, row - 1); }

void PutCell(int row, int col, Cell cell) { C().Screen.At(col - 1, row - 1) = cell; }

void ExplodePause(int passes) {
  Present();
  C().Device->ExplodeStep(passes);
}

void EndProgram(int code) {
  C().Device->Exit(code);
  std::abort();  // Exit never returns; this tells the compiler so
}

void FatalStop(int errorNumber, std::string_view location) {
  C().Device->Restore();
  std::fprintf(stderr, "Runtime error %03d at %.*s.\n", errorNumber, static_cast<int>(location.size()),
               location.data());
  std::fflush(stderr);
  std::exit(errorNumber);
}
