#pragma once
// The commands of the command line, one file each. Each writes to the
// streams it is given and returns the exit code RunCommandLine documents,
// so that a test can run one in-process.

#include "cli/command_line.h"
#include "cli/command_output.h"

// Does what command asks for, unless that is RunProgram.
int RunCommand(const CommandLine& command, CommandStreams& io);

int RunReport(const CommandLine& command, CommandStreams& io);
int RunExport(const CommandLine& command, CommandStreams& io);
int RunImport(const CommandLine& command, CommandStreams& io);
int RunHistory(const CommandLine& command, CommandStreams& io);
// --import-facts of one company's FILE, and of many companies' SOURCEs
// (with --tickers).
int RunImportFacts(const CommandLine& command, CommandStreams& io);
int RunImportBulkFacts(const CommandLine& command, CommandStreams& io);
