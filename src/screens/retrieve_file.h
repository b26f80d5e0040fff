#pragma once
// Retrieve File: a stored company read back and reported.

#include "screens/screen_state.h"

// The file's current period becomes state's CurrentCompany; a file that
// cannot be read leaves it as it was.
void RetrieveFile(ScreenState& state);
