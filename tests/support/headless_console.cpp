/*
 * Runs a console over a backend held in memory: scripted keys wait in the backend's queue, and the
 * readers take cells from the console's screen.
 */
#include "support/headless_console.h"

#include "platform/cp437.h"
#include "screen/window_stack.h"

HeadlessConsole::HeadlessConsole(int colours) : console_(backend_) {
  backend_.ColourCount = colours;
  StartConsole(console_);
  InitWindows();
}

void HeadlessConsole::ScriptKeys(std::initializer_list<KeyPress> keys) {
  // Added at the end, so keys scripted earlier and not yet read come first.
  backend_.Keys.insert(backend_.Keys.end(), keys.begin(), keys.end());
}

void HeadlessConsole::ScriptText(std::string_view text) {
  // Without the cast, a signed char would turn byte 0xE1 into -31 instead of 225.
  for (char ch : text) backend_.Keys.push_back(KeyPress(static_cast<unsigned char>(ch)));
}

// The grid counts from 0, so (80, 25) reads cell (79, 24).
Attr HeadlessConsole::AttrAt(int x, int y) const { return console_.Screen.At(x - 1, y - 1).A; }

std::uint8_t HeadlessConsole::CharAt(int x, int y) const { return console_.Screen.At(x - 1, y - 1).Ch; }

std::string HeadlessConsole::TextAt(int x, int y, int width) const {
  std::string text;
  for (int i = 0; i < width; ++i) text += Cp437ToUtf8(CharAt(x + i, y));
  return text;
}

std::vector<std::string> RowsAt(const HeadlessConsole& console, int x, int y, int width, int height) {
  std::vector<std::string> rows;
  for (int r = 0; r < height; ++r) rows.push_back(console.TextAt(x, y + r, width));
  return rows;
}
