#include "record/company_file.h"

#include <span>

#include "record/batch_save.h"
#include "record/data_file_name.h"
#include "record/data_file_reader.h"

namespace {

// The periods of BASENAME.kv in directory, found as Retrieve finds it.
Result<std::vector<CompanyRecord>> ReadBaseName(const std::string& directory, std::string_view baseName,
                                                PeriodsRead which) {
  if (!UsableBaseName(baseName)) return {.Error = {Failure::NotFound}};
  Result<DataFileRead> read = DataFileReader().Read(directory, DataFileName(baseName), which);
  if (!read.Ok()) return {.Error = read.Error};
  return {.Value = std::move(read.Value.Periods)};
}

}  // namespace

Failure SaveCompanyFile(std::string_view baseName, const CompanyRecord& company) {
  const SaveRequest request{.BaseName = std::string(baseName), .Periods = {company}, .Mode = SaveMode::Add};
  return SaveCompanyFiles(".", std::span(&request, 1)).Error;
}

Result<CompanyRecord> ReadCompanyFile(const std::string& directory, std::string_view baseName) {
  const Result<std::vector<CompanyRecord>> read = ReadBaseName(directory, baseName, PeriodsRead::Current);
  if (!read.Ok()) return {.Error = read.Error};
  if (read.Value.empty()) return {.Error = {Failure::BadData}};
  return {.Value = read.Value.back()};
}

Result<std::vector<CompanyRecord>> ReadCompanyPeriods(const std::string& directory, std::string_view baseName) {
  return ReadBaseName(directory, baseName, PeriodsRead::All);
}
