#pragma once
// What an --add did to the periods of a data file that held some, told on
// standard error a line each, so that no stored period changes without a
// word: the periods it added or corrected, and for --explain, which writes
// nothing, each field a correction would change, from what to what.

#include <span>

#include "cli/command_output.h"
#include "record/batch_save.h"

// "ACME.KV: 12/31/22: added", "ACME.KV: 12/31/21: corrected", in the order
// the input gave them. Nothing for a file the save created.
void TellPeriodChanges(CommandStreams& io, const SavedFile& file);

// The same for a check that wrote nothing (CheckCompanyFiles), each line
// saying what would happen and, for a correction, each field it would
// change: "SNOW.KV: 1/31/24: would be corrected: dividend 0.5 to 0.6".
// periods are those of the file's request, in its order.
void TellPeriodChangesExplained(CommandStreams& io, const SavedFile& file, std::span<const CompanyRecord> periods);

// "2 periods added, 1 corrected, 4 unchanged" of the count periods given,
// the counts that are not 0.
std::string ChangeCounts(const SavedFile& file, std::size_t count);
