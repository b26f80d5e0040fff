/*
 * Edits one line of text in a fixed run of console cells and tells the calling screen where to go
 * next. EditField redraws the field, waits for a key and hands it to one of two handlers, which
 * change the shared Editing state until one sets Done or the cursor leaves the last cell. Moves
 * between fields are only requested, through the caller's FieldNavigation.
 */
#include "screens/field_editor.h"

#include <algorithm>

#include "screen/console.h"
#include "screen/keys.h"

namespace {

struct Editing {
  FieldNavigation& Navigation;
  std::string Text;
  int Pos = 0;  // the cursor's cell, 0 = the field's first
  bool Overwrite = false;
  bool Done = false;
};

// An index outside the text does nothing, so Del at the end and overwriting in blank cells need no
// check of their own.
void Delete(std::string& text, int index) {
  if (index >= 0 && index < static_cast<int>(text.size())) text.erase(static_cast<std::size_t>(index), 1);
}

// Pos advances first, so Pos - 1 is the cell typed into. With "ABC" and the cursor on B, X gives
// "AXBC", or "AXC" when overwriting.
void Type(Editing& e, char ch) {
  ++e.Pos;
  if (e.Overwrite) Delete(e.Text, e.Pos - 1);
  if (e.Pos - 1 <= static_cast<int>(e.Text.size())) {
    e.Text.insert(static_cast<std::size_t>(e.Pos - 1), 1, ch);
  } else {
    e.Text += ch;  // typed in the blank cells past the end: joins the text
  }
}

void HandleExtended(Editing& e, std::uint8_t scan, std::int16_t pageDownBase, int width) {
  switch (scan) {
    case Scan::Home:
      e.Pos = 0;
      break;
    case Scan::End:
      e.Pos = static_cast<int>(e.Text.size());
      break;
    case Scan::Left:
      if (e.Pos > 0) --e.Pos;
      break;
    case Scan::Right:
      if (e.Pos < width) ++e.Pos;
      break;
    case Scan::Ins:
      e.Overwrite = !e.Overwrite;
      break;
    case Scan::Del:
      Delete(e.Text, e.Pos);
      break;
    case Scan::CtrlDel:
      e.Text.clear();
      e.Pos = 0;
      break;
    case Scan::Up:
      // May reach 0, which EditScreen turns back into field 1.
      --e.Navigation.CurrentField;
      e.Done = true;
      break;
    case Scan::Down:
      ++e.Navigation.CurrentField;
      e.Done = true;
      break;
    case Scan::PgUp:
      e.Navigation.CurrentField = 0;
      e.Done = true;
      break;
    case Scan::PgDn:
      e.Navigation.CurrentField = static_cast<std::int16_t>(pageDownBase + 1);
      e.Done = true;
      break;
    default:
      break;
  }
}

void HandleCharacter(Editing& e, std::uint8_t code) {
  if (code >= 32 && code <= 126) {
    Type(e, static_cast<char>(code));
  } else if (code == 8) {
    if (e.Pos > 0) {
      Delete(e.Text, e.Pos - 1);
      --e.Pos;
    }
  } else if (code == 13) {
    ++e.Navigation.CurrentField;
    e.Done = true;
  } else if (code == 27) {
    // CurrentField stays as it is, so EditScreen opens the same field again; EnterData later skips
    // the report if the flag is still set.
    e.Done = true;
    e.Navigation.EscapeSeen = true;
  }
}

}  // namespace

std::string EditField(FieldNavigation& navigation, std::int16_t pageDownBase, int x, int y, int width, int fg, int bg,
                      std::string_view text) {
  Editing e{.Navigation = navigation, .Text = std::string(text)};
  SetForeground(fg);
  SetBackground(bg);
  // A full field starts on its last cell, because a cursor at width would end the edit before any
  // key is read.
  e.Pos = std::min(static_cast<int>(e.Text.size()), width - 1);
  while (!e.Done) {
    HideFieldCursor();
    // The cut keeps the text within the field: a character typed into a full
    // field pushes its last character out.
    if (static_cast<int>(e.Text.size()) > width) e.Text.resize(static_cast<std::size_t>(width));
    // Drawn before the width test, so that a character typed into the last cell still appears.
    WriteField(x, y, width, fg, bg, e.Text);
    if (e.Pos >= width) {  // the cursor passed the last cell: this field is finished
      HideFieldCursor();
      break;
    }
    MoveTo(x + e.Pos, y);
    ShowFieldCursor();
    const std::uint8_t code = WaitKey();
    if (code == 0) {
      // A zero code announces a second one, which must be read here or it would be taken for a
      // typed character.
      HandleExtended(e, WaitKey(), pageDownBase, width);
    } else {
      HandleCharacter(e, code);
    }
  }
  SetForeground(7);
  SetBackground(0);
  return e.Text;
}

void WriteField(int x, int y, int width, int fg, int bg, std::string_view text) {
  MoveTo(x, y);
  SetForeground(fg);
  SetBackground(bg);
  PutText(text);
  // The blanks also wipe what a longer text left behind, as after a deletion.
  for (int i = static_cast<int>(text.size()); i < width; ++i) PutText(" ");
}

bool IsMonoEquipment() { return StartupVideoMode() == 7; }

void HideFieldCursor() { SetCursorShape(32, 0); }

void ShowFieldCursor() {
  if (IsMonoEquipment()) {
    SetCursorShape(12, 13);
  } else {
    SetCursorShape(6, 7);
  }
}
