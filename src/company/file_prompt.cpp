/*
 * Draws the file commands' two windows at one shared position: a prompt that stays open on return,
 * and a notice that closes itself after a pause.
 */
#include "company/file_prompt.h"

#include "company/field_editor.h"
#include "screen/console.h"
#include "screen/window_stack.h"

namespace {

constexpr int Row = 11, Col = 32, Height = 3, Width = 19;
constexpr int NameCells = 8;
constexpr int NoticeMs = 3500;

}  // namespace

std::string PromptFileName(std::string_view defaultName) {
  const Attr whiteOnRed = MakeAttr(15, 4);
  OpenWindow(Row, Col, Height, Width, whiteOnRed, whiteOnRed, 2, MakeAttr(0, 7), 6, 1);
  WriteWindowTitle(1, whiteOnRed, "Enter File Name");
  ShowCursor();
  // Eight blanks, the extension and one more blank fill the 12 cells; the blanks match NameCells,
  // the length EditField is given.
  WriteField(3, 1, 12, 0, 15, "        .KV ");
  std::string name = EditField(1, 3, 1, NameCells, 0, 15, "");
  if (name.empty()) name = defaultName;
  return name;
}

void ShowTimedNotice(std::string_view text) {
  OpenWindow(Row, Col, Height, Width, MakeAttr(15, 4), MakeAttr(14, 4), 2, MakeAttr(0, 7), 6, 1);
  HideCursor();
  WriteInWindow(1, 1, text);
  PauseMs(NoticeMs);
  CloseWindow();
}
