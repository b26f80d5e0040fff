#pragma once
// Start-up, the main screen with its title and status boxes, the main menu
// and the main loop that runs one command at a time, and the quit sequence.

#include <string>

#include "screen/backend.h"
#include "screens/screen_state.h"

// month/day/year, the year as its last two digits and the others without
// leading zeros: 3/7/89, 1/5/00, 12/23/26.
std::string DateText(const SystemDate& date);
// The adapter's name and " Graphics Installed".
std::string AdapterText(int adapter);

// Fills state's MainMenu, one item for each main-menu command, and on a
// monochrome console slows the windows that explode from now on.
void SetUpMainMenu(ScreenState& state);
// The start-up sequence on the console already started: the notice, the main
// screen and the open main menu window.
void StartUp(ScreenState& state);
// Runs the main menu and its commands until the user quits.
void MainLoop(ScreenState& state);

// StartUp, then MainLoop; returns the exit code.
int RunKestrova(ScreenState& state);
