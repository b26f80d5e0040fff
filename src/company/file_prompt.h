#pragma once
// The small red windows of the file commands: the file-name prompt that
// Enter Data and Retrieve File share, and the timed notices such as
// " File Not Found " that stand in the same place.

#include <string>
#include <string_view>

// Opens the prompt window, lets the user type a base name of up to eight
// characters and returns it, or defaultName when nothing was typed. The
// window stays open; the caller closes it when its command is done.
std::string PromptFileName(std::string_view defaultName);

// A notice in a window over the prompt for 3.5 seconds; keys typed meanwhile
// stay queued for whoever reads next.
void ShowTimedNotice(std::string_view text);
