#pragma once
// A fresh 80x25 console on the headless backend for one test's scope, with
// the window toolkit initialised over it, and ways to read the screen back.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "screen/headless_backend.h"

class HeadlessConsole {
 public:
  // colours 0 makes a monochrome console (video mode 7).
  explicit HeadlessConsole(int colours = 16);
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  void ScriptKeys(std::initializer_list<KeyPress> keys);
  // Each character of text as one key press.
  void ScriptText(std::string_view text);
  const std::deque<KeyPress>& KeysLeft() const { return backend_.Keys; }
  const std::vector<int>& Pauses() const { return backend_.Pauses; }
  const std::vector<int>& ExplodeSteps() const { return backend_.ExplodeSteps; }
  HeadlessBackend& Device() { return backend_; }

  // 1-based screen column x and row y.
  Attr AttrAt(int x, int y) const;
  std::uint8_t CharAt(int x, int y) const;
  // The characters of width cells from (x, y), mapped to UTF-8 as a terminal shows them.
  std::string TextAt(int x, int y, int width) const;
  const Grid& Snapshot() const { return console_.Screen; }
  const Console& State() const { return console_; }

 private:
  HeadlessBackend backend_;
  Console console_;
};

// height rows of width cells from screen column x, row y (1-based).
std::vector<std::string> RowsAt(const HeadlessConsole& console, int x, int y, int width, int height);
