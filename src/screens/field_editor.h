#pragma once
// The field editor: one text typed and corrected in place, and the field
// number through which the input screens move between their fields.

#include <cstdint>
#include <string>
#include <string_view>

// What the editor tells the screen whose field it edits.
struct FieldNavigation {
  // The field of an input screen to edit next; changed only by Enter, Up, Down, PgUp and PgDn.
  std::int16_t CurrentField = 0;
  // Set by Esc in a field, never cleared by the editor.
  bool EscapeSeen = false;
};

// Edits text in width cells at console (x, y) in colours fg on bg and returns
// it, at most width characters. Leaves the colours at 7 on 0.
std::string EditField(FieldNavigation& navigation, std::int16_t pageDownBase, int x, int y, int width, int fg, int bg,
                      std::string_view text);

// Draws text at (x, y) padded with blanks to width; a longer text is written whole.
void WriteField(int x, int y, int width, int fg, int bg, std::string_view text);

bool IsMonoEquipment();
void HideFieldCursor();
void ShowFieldCursor();
