#pragma once
// The small red windows of the file commands: the file-name prompt that
// Enter Data and Retrieve File share, and the timed notices such as
// " File Not Found " that stand in the same place.

#include <string>
#include <string_view>

// What the name typed at the prompt is for.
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

// A notice in a window over the prompt for 3.5 seconds.
void ShowTimedNotice(std::string_view text, NoticeEnd end = NoticeEnd::AfterPause);
