#pragma once
// Compare Companies: every data file of the current directory in a list, one
// company a row with key figures of its latest period, sorted by any column,
// filtered, found by its file name as it is typed, and opened to its report.

#include "screens/screen_state.h"

// Runs the list until Esc or F7. The sort and the filter last in state's
// Compare for the next run; a company opened becomes its CurrentCompany.
void CompareCompanies(ScreenState& state);
