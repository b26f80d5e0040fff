/*
 * Runs one menu in the topmost window until an item is picked or Esc is pressed, and leaves the
 * result in the caller's record. The items are drawn once; after that the bar moves by recolouring
 * the old row and then the new one. CurrentChoice is both the bar's position and the answer, so
 * the old row must be restored before it changes.
 */
#include "screens/menu.h"

#include "platform/text.h"
#include "screen/console.h"
#include "screen/window_stack.h"

namespace {

// Items count from 1 and flags from 0; an item past the end of the flags counts as disabled.
bool Selectable(const MenuRecord& menu, int item) {
  return item >= 1 && item <= menu.EnableFlags.Length && menu.EnableFlags.View()[item - 1] == '1';
}

struct Placement {
  int Row, Col, Width;
};

// The frame stays out of the bar: a window at column 27, 24 wide, has columns 28 to 49 recoloured.
void Highlight(const MenuRecord& menu, Placement p) {
  SetAreaAttr(p.Row + menu.CurrentChoice, p.Col + 1, 1, p.Width - 2, static_cast<Attr>(menu.HighlightAttr));
}

void Unhighlight(const MenuRecord& menu, Placement p) {
  const int row = p.Row + menu.CurrentChoice;
  SetAreaAttr(row, p.Col + 1, 1, p.Width - 2, TextAttr());
  // The plain attribute has just covered the hot letter's colour, so that one cell is written
  // again.
  if (!menu.HotLetters) return;
  const auto text = menu.Items[menu.CurrentChoice - 1].View();
  if (text.empty()) return;
  const int start = p.Col + p.Width / 2 - static_cast<int>(text.size()) / 2;
  WriteAt(row, start, text.substr(0, 1), static_cast<Attr>(menu.HotLetterAttr));
}

void DrawItems(const MenuRecord& menu, Placement p) {
  for (int i = 1; i <= menu.ItemCount; ++i) {
    const auto text = menu.Items[i - 1].View();
    // For 18 characters in a window 24 wide at column 27 this gives 27 + 12 - 9 = 30. Unhighlight
    // finds the hot letter by the same sum, so the two must stay alike.
    const int start = p.Col + p.Width / 2 - static_cast<int>(text.size()) / 2;
    const bool enabled = Selectable(menu, i);
    WriteAt(p.Row + i, start, text, enabled ? TextAttr() : static_cast<Attr>(menu.DisabledAttr));
    if (enabled && menu.HotLetters && !text.empty())
      SetAreaAttr(p.Row + i, start, 1, 1, static_cast<Attr>(menu.HotLetterAttr));
  }
}

// Steps from item through the list in direction step, wrapping, until a
// selectable item; the menu has at least one, which entry made sure of.
std::int16_t NextSelectable(const MenuRecord& menu, int item, int step) {
  // Wrapping comes before the test, so callers may pass a number one past either end: of six
  // items, 7 becomes 1 and 0 becomes 6.
  for (;;) {
    if (item < 1) item = menu.ItemCount;
    if (item > menu.ItemCount) item = 1;
    if (Selectable(menu, item)) return static_cast<std::int16_t>(item);
    item += step;
  }
}

}  // namespace

void RunMenu(MenuRecord& menu) {
  const WindowRecord& w = TopWindow();
  const Placement p{w.Row, w.Col, w.Width};
  if (menu.CurrentChoice == 0) menu.CurrentChoice = menu.LastChoice != 0 ? menu.LastChoice : 1;
  // The search goes down the list without wrapping; if it runs out, the menu returns 0 before
  // anything is drawn or read.
  while (!Selectable(menu, menu.CurrentChoice)) {
    if (++menu.CurrentChoice > menu.ItemCount) {
      menu.LastChoice = 0;
      menu.CurrentChoice = 0;
      return;
    }
  }
  DrawItems(menu, p);

  for (bool finished = false; !finished;) {
    Highlight(menu, p);
    const std::uint8_t code = WaitKey();
    // The second code is read even for keys the menu ignores, or the next pass would take it for a
    // typed character.
    const std::uint8_t extended = code == 0 ? WaitKey() : 0;

    if (code == 0 &&
        (extended == Scan::Up || extended == Scan::Down || extended == Scan::Home || extended == Scan::End)) {
      Unhighlight(menu, p);
      switch (extended) {
        case Scan::Up:
          menu.CurrentChoice = NextSelectable(menu, menu.CurrentChoice - 1, -1);
          break;
        case Scan::Down:
          menu.CurrentChoice = NextSelectable(menu, menu.CurrentChoice + 1, +1);
          break;
        case Scan::Home:
          menu.CurrentChoice = NextSelectable(menu, 1, +1);
          break;
        default:
          menu.CurrentChoice = NextSelectable(menu, menu.ItemCount, -1);
          break;
      }
    }
    if (menu.HotLetters && code != 0) {
      // The loop runs on after a match, so of two selectable items with the same letter the later
      // one is chosen.
      for (int i = 1; i <= menu.ItemCount; ++i) {
        const auto text = menu.Items[i - 1].View();
        if (!Selectable(menu, i) || text.empty() || UpperAscii(text[0]) != UpperAscii(static_cast<char>(code)))
          continue;
        Unhighlight(menu, p);
        // Enter leaves LastChoice alone; it is where the bar starts when the menu is next run with
        // CurrentChoice 0.
        menu.CurrentChoice = menu.LastChoice = static_cast<std::int16_t>(i);
        Highlight(menu, p);
        finished = true;
      }
    }
    if (code == 13) finished = true;
    if (code == 27) {
      menu.CurrentChoice = 0;
      finished = true;
    }
  }
}
