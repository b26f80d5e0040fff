#pragma once
// One company's data file BASENAME.KV, as the screens save and retrieve it:
// a save adds the company to the file's periods through the batch save, and
// a read finds the file as Retrieve File does.

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "record/company_record.h"

// Adds company to the periods of its file BASENAME.KV in the current
// directory, as SaveCompanyFiles adds one request, and with its Problem.
// NotSaved leaves any earlier file as it was.
Status SaveCompanyFile(std::string_view baseName, const CompanyRecord& company);

// The last record of the file BASENAME.kv in directory, matched without regard
// to case (the upper-case name first), opened for reading only. NotFound: no
// such regular file, or it cannot be opened. BadData: its length is not a
// whole number of records, the read failed, or it is empty and so holds no
// company. Where names the file (as found; BASENAME.KV when none is), What
// the damage. Only the last record is read, so a huge file costs what a
// small one does.
Result<CompanyRecord> ReadCompanyFile(const std::string& directory, std::string_view baseName);

// Every period of the file BASENAME.kv in directory, matched the same way,
// oldest first, but only the last MaxPeriods of a longer file: NotFound and
// BadData as ReadCompanyFile gives them; an empty file has no periods.
Result<std::vector<CompanyRecord>> ReadCompanyPeriods(const std::string& directory, std::string_view baseName);
