#pragma once
// The command line around the full-screen program: what a run is asked to do,
// and what it does without ever touching the terminal: help, version and the
// report of data files on standard output. The full-screen program is main's.

#include <string>
#include <utility>
#include <vector>

#include "analysis/report_export.h"

enum class Action { RunProgram, ShowHelp, ShowVersion, Report, Misuse };

struct CommandLine {
  Action Do = Action::RunProgram;
  ReportFormat Format = ReportFormat::Text;
  std::vector<std::string> Files;  // for Report, as typed
  std::string Problem;             // for Misuse: what is wrong, in one line
};

// args without the program's name. Options are read in order, GNU style: the
// first --help or --version wins, unless a wrong option comes before it;
// "--" ends the options.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Where a FILE of the command line is looked for: its directory ("." when it
// names none) and its base name, a trailing ".kv" in any letter case removed.
std::pair<std::string, std::string> DataFileLocation(const std::string& file);

// Does what command asks for, unless that is RunProgram, on standard output
// and standard error, and returns the exit code: 0; 1 when a file could not be
// reported or the output could not be written; 2 for Misuse. Output to a
// closed pipe ends the run without a message.
int RunCommandLine(const CommandLine& command);
