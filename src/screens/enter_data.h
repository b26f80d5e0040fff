#pragma once
// Enter Data: a new company typed on two input screens, confirmed, stored
// as its data file and reported.

#include "screens/screen_state.h"

// Starts state's InputTexts afresh (from the file's current period when the
// name typed has one), edits them through its Navigation, and leaves the
// company typed in its CurrentCompany, saved or not.
void EnterData(ScreenState& state);
