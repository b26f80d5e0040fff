#include "screens/file_prompt.h"

#include <algorithm>

#include "record/data_file_name.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "screens/field_editor.h"

namespace {

constexpr int Row = 11, Col = 32, Height = 3, Width = 19;
constexpr int NameCells = 8;
constexpr int NoticeMs = 3500;
// The widest notice that stays on the 80 columns with its shadow's two.
constexpr std::size_t LongestNotice = 74;

// The words a damaged file gets when it is read; every other failure to read
// is the file's absence to the user, and every failure to save is one.
std::string_view FileProblemNotice(const Problem& problem, NameFor use) {
  if (use == NameFor::Saving) return " File Not Saved ";
  return problem.Kind == Failure::BadData ? " Bad Data File " : " File Not Found ";
}

}  // namespace

std::string PromptFileName(std::string_view defaultName, NameFor use) {
  const Attr whiteOnRed = MakeAttr(15, 4);
  OpenWindow(Row, Col, Height, Width, whiteOnRed, whiteOnRed, 2, MakeAttr(0, 7), 6, 1);
  WriteWindowTitle(1, whiteOnRed, "Enter File Name");
  ShowCursor();
  WriteField(3, 1, 12, 0, 15, "        .KV ");
  // The prompt's one field leads to no other: where its keys would move is
  // of no concern to the screens after it.
  FieldNavigation navigation;
  std::string name;
  do {
    name = EditField(navigation, 1, 3, 1, NameCells, 0, 15, name);
  } while (use == NameFor::Saving && WhyNoNewFile(name).has_value());
  if (name.empty()) name = defaultName;
  return name;
}

void ShowTimedNotice(std::string_view text, NoticeEnd end) {
  // A text longer than the prompt's window widens it on both sides about the
  // same middle, up to what the screen holds with the shadow; beyond that it
  // is cut.
  text = text.substr(0, std::min<std::size_t>(text.size(), LongestNotice));
  const int width = std::max(Width, static_cast<int>(text.size()) + 2);
  const int col = Col - (width - Width + 1) / 2;
  OpenWindow(Row, col, Height, width, MakeAttr(15, 4), MakeAttr(14, 4), 2, MakeAttr(0, 7), 6, 1);
  HideCursor();
  WriteInWindow(1, 1, text);
  if (end == NoticeEnd::AfterPause)
    PauseMs(NoticeMs);
  else if (KeyWithinMs(NoticeMs))
    WaitKeyPress();
  CloseWindow();
}

void ShowFileProblem(const Problem& problem, NameFor use) { ShowTimedNotice(FileProblemNotice(problem, use)); }
