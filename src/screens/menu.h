#pragma once
// The pop-up menu: a list of items drawn into the topmost window, a highlight
// bar moved with the cursor keys, hot first letters, Enter and Esc. The
// caller opens and closes the window; all that lasts is in the record.

#include <array>
#include <cstdint>

#include "platform/counted_string.h"

struct MenuRecord {
  std::array<CountedString<255>, 15> Items;
  CountedString<255> EnableFlags;  // '1' selectable, '0' disabled, one per item
  std::int16_t ItemCount = 0;
  std::int16_t LastChoice = 0;     // the item last picked by its hot letter
  std::int16_t CurrentChoice = 0;  // the chosen item on return, 0 after Esc
  std::uint16_t HighlightAttr = 0;
  std::uint16_t HotLetterAttr = 0;
  std::uint16_t DisabledAttr = 0;
  std::int16_t HighlightStyle = 1;  // a bar across the interior
  bool HotLetters = false;
};

void RunMenu(MenuRecord& menu);
