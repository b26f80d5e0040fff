#pragma once
// The command line around the full-screen program: what a run is asked to
// do, read from its arguments (the options table, options.h, says how), and
// the run of it without ever touching the terminal. Each command has a file
// of its own (commands.h). The full-screen program is main's.

#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "record/batch_save.h"
#include "record/row_writer.h"

enum class Action { RunProgram, ShowHelp, ShowVersion, Report, Export, Import, ImportFacts, History, Misuse };

struct CommandLine {
  Action Do = Action::RunProgram;
  OutputFormat Format = OutputFormat::Text;  // Report, History: Text unless given; Export: Csv unless given
  // As typed; none for every data file of the current directory. For Import
  // and ImportFacts the one input, "-" for standard input.
  std::vector<std::string> Files;
  std::vector<std::string> Columns;  // for a Table: empty for the default columns
  std::vector<std::string> Figures;  // for History, figures' keys: empty for the report's
  std::string ChartKey;              // for History: the figure to chart instead of the table
  std::string SortKey;               // for Report: empty keeps the order of Files
  bool Descending = false;
  std::string Where;                // for Report and Export: the expression a company must satisfy; empty for none
  SaveMode Saving = SaveMode::New;  // for Import and ImportFacts: New, or Replace or Add as asked
  // For ImportFacts:
  bool Explain = false;         // show where each figure comes from instead of saving
  std::string Ticker;           // as given; empty when not
  bool Trailing = false;        // add the trailing twelve months after the years
  std::optional<double> Price;  // of the latest period
  std::string PricesFile;       // a price history; empty when not given
  // With a ticker file, Files are the SOURCEs of many companies (an archive,
  // directories, facts files), each company to its ticker's data file.
  std::string TickersFile;  // empty when not given
  unsigned Jobs = 0;        // threads reading the SOURCEs; 0 for one per core
  Problem Error;            // for Misuse: what is wrong, in one line
};

// args without the program's name, through getopt_long: options and FILEs
// in any order, "--format csv" as well as "--format=csv", an option's name
// shortened while it stays unique, and "--" ends the options. The first
// --help or --version wins, unless a wrong option comes before it. Each call
// starts afresh, so a process may parse any number of command lines.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Does what command asks for, unless that is RunProgram, on standard output
// and standard error, and returns the exit code: 0; 1 when a file could not be
// reported, exported or shown as a history, an import was refused or failed,
// or the output could not be written; 2 for Misuse. Output to a closed pipe
// ends the run without a message.
int RunCommandLine(const CommandLine& command);
