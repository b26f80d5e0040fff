#pragma once
// What the facts imports of one company and of many say and do alike: a
// reader's problem, the price rows passed over, and --explain of one
// company's years.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/command_input.h"
#include "cli/command_output.h"
#include "imports/fiscal_years.h"
#include "record/batch_save.h"

// A reader's problem, unless the input itself failed, which its read error
// tells; 1, the import's exit code.
int Refuse(CommandStreams& io, const CommandInput& input, const Problem& problem);

// How many rows of the price file source had no close, where any had.
void TellSkippedCloses(CommandStreams& io, const std::string& source, std::size_t skipped);

// Where each figure of the years came from, and with mode Add what adding
// them to the ticker's data file would change, which stays as it is; the
// exit code.
int ExplainFacts(CommandStreams& io, SaveMode mode, const std::string& source, const std::vector<FiscalYear>& years,
                 const std::string& ticker);
