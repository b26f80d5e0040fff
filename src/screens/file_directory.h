#pragma once
// File Directory: the data files of the current directory, in columns, one
// page at a time.

void ShowFileDirectory();
// Lists the files page by page in the console window; returns at once when there are none.
void ListDataFiles();
