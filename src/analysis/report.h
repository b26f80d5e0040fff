#pragma once
// The report screen: the current company's identification and its 26
// figures, drawn into the full-screen window, left with F7 only.

// Draws the report in the console window (the interior of a full-screen
// window) and returns once F7 has been pressed. The cursor is left hidden.
void ShowReport();

// Reads one key press; true exactly for F7.
bool ReadKeyIsF7();
