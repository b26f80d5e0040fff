#pragma once
// The record of the running program and its data file NAME.KV in the current
// directory: the atomic save, the read and the file's format as bytes. What
// the user is told about a failure is left to the screens.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "company/company_record.h"
#include "screen/result.h"

// The one company the program holds; all zero until the first entry or retrieval.
extern CompanyRecord CurrentCompany;

// Stores CurrentCompany as the only record of BASENAME.KV, the base name
// upper-cased, or of the file whose name matches that without regard to case,
// under its own name. The file is replaced whole or not at all: NotSaved leaves
// any earlier file as it was, except after a failed flush of the directory,
// when the new file is in place whole but not known to be on disk. A read-only
// file is never replaced; a name with '/' or an empty one is refused.
[[nodiscard]] Failure SaveCompanyFile(std::string_view baseName);

// Opens, for reading only, the file BASENAME.kv matched without regard to case
// (the upper-case name first) and puts its last record into CurrentCompany.
// NotFound: no such regular file, or it cannot be opened. BadData: its length
// is not a whole number of records, or a read failed. CurrentCompany changes
// only on None, and not at all for an empty file.
[[nodiscard]] Failure ReadCompanyFile(std::string_view baseName);

// The last record of the file BASENAME.kv in directory, matched the same way,
// for a caller that names its own directory. BadData also for an empty file,
// which holds no company. CurrentCompany is not touched.
Result<CompanyRecord> ReadCompanyFile(const std::string& directory, std::string_view baseName);

// A data file's bytes as the record they leave: the last of its records,
// previous when there are none, BadData when the length is not a multiple of
// RecordSize.
Result<CompanyRecord> ParseDataFile(std::span<const std::uint8_t> bytes, const CompanyRecord& previous);
