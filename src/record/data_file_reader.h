#pragma once
// The reading of data files: a file found by the case-blind lookup, opened
// for reading only, its length checked before any read (a whole number of
// records, or it is damaged), and only the periods asked for read, so that a
// huge file costs what a small one does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "record/company_record.h"
#include "record/periods.h"

// The current period alone, it and the one before (what figures that
// compare two periods need), or every period.
enum class PeriodsRead {
  Current,
  CurrentAndBefore,
  All,
  // All, and of a damaged file its whole periods, those its length holds
  // from its start, so that they can be saved elsewhere.
  AllOfDamaged,
};

// A data file found and read.
struct DataFileRead {
  std::string Name;  // as it stands in its directory
  // Oldest first: the current period alone, or with the one before it, or
  // every period but only the last MaxPeriods of a longer file. None for an
  // empty file.
  std::vector<CompanyRecord> Periods;
  std::uint64_t PeriodCount = 0;  // the file's, however many were read
  // For AllOfDamaged, of a damaged file: the damage, as LastRecordOffset
  // names it; empty for a whole file.
  std::string Damage{};
};

// Finds and reads the data files of one command. Each directory is opened
// once and listed at most once, however many names are looked up in it, so
// that a file costs one open, one fstat, one read and one close.
class DataFileReader {
 public:
  DataFileReader();
  ~DataFileReader();
  DataFileReader(const DataFileReader&) = delete;
  DataFileReader& operator=(const DataFileReader&) = delete;

  // file is [DIRECTORY/]NAME as a command line gives it, the current
  // directory when it names none. A NAME that ends in ".kv" in any case is
  // that very file when one of exactly that name exists; otherwise, and for
  // a NAME without ".kv" (which is then added), the regular file matched
  // without regard to case: the upper-case name first, then the first match
  // in directory order. NotFound: no such regular file, or it cannot be
  // opened; Where the FILE as given. BadData: its length is not a whole
  // number of records, or the read failed; Where the file found, with the
  // FILE's directory, and What the damage or "cannot be read" (with Errno).
  Result<DataFileRead> Read(const std::string& file, PeriodsRead which);
  // The same for a whole NAME in directory, looked up in the same way.
  Result<DataFileRead> Read(const std::string& directory, std::string_view name, PeriodsRead which);

 private:
  struct Directory;
  Directory& DirectoryAt(const std::string& path);

  // The most recently used ones, each under the path it was opened by.
  std::vector<std::pair<std::string, std::unique_ptr<Directory>>> directories_;
};

// Where the last record of a data file of length bytes begins: nullopt for an
// empty file, BadData when the length is not a whole number of records, What
// saying so: "68501 bytes: 500 whole periods and 1 byte more".
Result<std::optional<std::uint64_t>> LastRecordOffset(std::uint64_t length);
