#pragma once
// The small red windows of the file commands: the file-name prompt that
// Enter Data and Retrieve File share, and the timed notices such as
// " File Not Found " that stand in the same place. What a failed file
// command tells the user is decided here, and only here.

#include <string>
#include <string_view>

#include "platform/result.h"

// What the name typed at the prompt is for, and what a file was opened for.
enum class NameFor {
  Reading,  // any name is taken; one without a file is the caller's to tell
  Saving,   // a name that can never be saved is not taken
};

// Opens the prompt window, lets the user type a base name of up to eight
// characters and returns it, or defaultName when nothing was typed. For
// saving, a name holding '/' or a NUL, or beginning with '-' or '.', keeps
// the prompt open with the text for editing. The window stays open; the
// caller closes it when its command is done.
std::string PromptFileName(std::string_view defaultName, NameFor use);

enum class NoticeEnd {
  AfterPause,  // keys typed meanwhile stay queued for whoever reads next
  OnKey,       // the first key ends it early and is read whole
};

// A notice in a window over the prompt for 3.5 seconds. A text longer than
// the prompt's window widens it about the same middle; one longer than the
// screen holds (74 characters) is cut.
void ShowTimedNotice(std::string_view text, NoticeEnd end = NoticeEnd::AfterPause);

// The notice of a file that could not be read or saved, for the problem the
// record layer named: " File Not Found ", " Bad Data File " or " File Not Saved ".
void ShowFileProblem(const Problem& problem, NameFor use);
