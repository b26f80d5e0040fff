#pragma once
// The state of the full-screen program, all of it in one record: what lasts
// from one command to the next and what the screens share while one runs.
// The program holds one for its run and gives it to the screens; a test
// makes a fresh one. The terminal's state is the console's, not this.

#include <array>
#include <cstddef>
#include <string>

#include "platform/counted_string.h"
#include "record/company_record.h"
#include "screens/field_editor.h"
#include "screens/menu.h"

// Enter Data's texts: one for each field of its two input screens, in record order.
using InputTextList = std::array<CountedString<25>, 19>;

// How Compare Companies last showed its list, so that it opens that way again.
struct CompareView {
  std::size_t SortColumn = 0;  // among the list's columns; the first is the file's name
  bool Descending = false;
  std::string Filter;  // in the grammar of --where; empty for none
};

struct ScreenState {
  // The one company the program holds: all zero until the first entry or
  // retrieval, then the one typed or the current period of the one retrieved
  // (by Retrieve File, or from the list of Compare Companies).
  CompanyRecord CurrentCompany;
  // Kept after a run of Enter Data; the next run starts them afresh.
  InputTextList InputTexts;
  // CurrentField and EscapeSeen, shared by the field editor and the input screens.
  FieldNavigation Navigation;
  MenuRecord MainMenu;
  CompareView Compare;
  bool QuitRequested = false;
};
