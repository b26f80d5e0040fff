#pragma once
// The two full-screen information screens: the start-up notice and Program
// Info. Each waits for one whole key press and gives back the screen beneath.

void ShowStartupNotice();
void ShowProgramInfo();
