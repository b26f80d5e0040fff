#pragma once
// The commands of the command line, one file each; each returns the exit code
// RunCommandLine documents.

#include "cli/command_line.h"

int RunReport(const CommandLine& command);
int RunExport(const CommandLine& command);
int RunImport(const CommandLine& command);
int RunHistory(const CommandLine& command);
int RunImportFacts(const CommandLine& command);
int RunImportBulkFacts(const CommandLine& command);
