#pragma once
// Files as their bytes, and a directory as its entries, for the tests of
// what a save leaves on disk.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "record/batch_save.h"
#include "record/company_file.h"
#include "record/company_record.h"

using Bytes = std::vector<std::uint8_t>;

// The records laid end to end, as a data file holds them.
inline Bytes Encoded(std::initializer_list<CompanyRecord> records) {
  Bytes bytes;
  for (const CompanyRecord& record : records) {
    const RecordBytes one = EncodeRecord(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

inline void WriteBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// In name order, hidden names included: a temporary file left behind must show.
inline std::vector<std::string> Entries(const std::string& dir = ".") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The current period of BASENAME.kv put into company, as Retrieve File puts it
// into the screens' company: an empty file leaves company as it was.
inline Failure ReadCurrentPeriodInto(std::string_view baseName, CompanyRecord& company) {
  const Result<std::vector<CompanyRecord>> read = ReadCompanyPeriods(".", baseName);
  if (read.Ok() && !read.Value.empty()) company = read.Value.back();
  return read.Error.Kind;
}

// A problem as a failed expectation shows it.
inline void PrintTo(const Problem& problem, std::ostream* out) {
  *out << "{kind " << int(problem.Kind) << ", where \"" << problem.Where << "\", what \"" << problem.What
       << "\", errno " << problem.Errno << "}";
}

// The files a batch put in place, each as "NAME created" or "NAME replaced".
inline std::vector<std::string> SavedNames(const BatchSave& saved) {
  std::vector<std::string> names;
  for (const SavedFile& file : saved.Saved) names.push_back(file.Name + (file.Replaced ? " replaced" : " created"));
  return names;
}
