#pragma once
// The field editor: one text typed and corrected in place, and the field
// number through which the input screens move between their fields.

#include <cstdint>
#include <string>
#include <string_view>

// The field of an input screen to edit next; changed only by Enter, Up, Down, PgUp and PgDn.
extern std::int16_t CurrentField;
// Set by Esc in a field, never cleared by the editor.
extern bool EscapeSeen;

// Edits text in width cells at console (x, y) in colours fg on bg and returns
// it, at most width characters. Leaves the colours at 7 on 0.
std::string EditField(std::int16_t pageDownBase, int x, int y, int width, int fg, int bg, std::string_view text);

// Draws text at (x, y) padded with blanks to width; a longer text is written whole.
void WriteField(int x, int y, int width, int fg, int bg, std::string_view text);

bool IsMonoEquipment();
void HideFieldCursor();
void ShowFieldCursor();
