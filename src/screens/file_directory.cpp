#include "screens/file_directory.h"

#include "platform/cp437.h"
#include "platform/dir_search.h"
#include "screen/console.h"
#include "screen/window_stack.h"

namespace {

constexpr int RowsPerColumn = 21;
constexpr int ColumnStep = 15;
constexpr int LastColumnStart = 74;
constexpr int PromptRow = 22;

bool Found() { return SearchStatus() == 0; }

}  // namespace

void ListDataFiles() {
  ClearWindow();
  int x = 1, y = 1;
  FindFirstFile("*.kv", 32);
  while (Found()) {
    for (;;) {  // one page: columns of 21 names, up to five of them
      MoveTo(x, y);
      // Names are bytes, most often UTF-8: one cell per character keeps the columns aligned.
      PutText(Utf8ToCp437Lossy(FoundName()));
      ++y;
      FindNextFile();
      if (y <= RowsPerColumn && Found()) continue;
      x += ColumnStep;
      y = 1;
      if (x <= LastColumnStart && Found()) continue;
      break;
    }
    MoveTo(1, PromptRow);
    PutText(Found() ? " Press any key for more" : "Press any key to continue");
    x = 1;
    y = 1;
    WaitKeyPress();
    ClearWindow();
  }
}

void ShowFileDirectory() {
  HideCursor();
  OpenWindow(1, 1, 24, 79, MakeAttr(1, 7), MakeAttr(0, 7), 2, 0, 0, 1);
  ListDataFiles();
  CloseWindow();
  HideCursor();
}
