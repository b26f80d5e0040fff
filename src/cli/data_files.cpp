/*
 * Reads the data files a command works on and hands each usable one to the caller's function.
 * ForEachDataFile tells a failed file, goes on with the next and keeps the failure for its result.
 * Inside that function a caller such as RunExport makes a ReportedCompany with ReportedFrom and
 * asks a CompanyScreen, started before the loop, whether to keep it.
 */
#include "cli/data_files.h"

#include <cerrno>

#include "record/data_file_list.h"

std::string_view Reason(Failure failure) { return failure == Failure::NotFound ? "not found" : "damaged"; }

bool ForEachDataFile(CommandStreams& io, const std::vector<std::string>& files, PeriodsRead which,
                     const std::function<bool(const std::string& label, DataFileRead& read)>& use) {
  bool allRead = true;
  const bool listed = files.empty();
  std::vector<std::string> names;
  if (listed) {
    Result<std::vector<std::string>> found = DataFileNames(".");
    if (!found.Ok()) {
      // errno serves only when the result carries no reason, and is read before Tell, whose writes
      // could change it.
      const int error = found.Error.Errno != 0 ? found.Error.Errno : errno;
      io.Tell({.Kind = found.Error.Kind, .What = "the current directory cannot be listed", .Errno = error});
      return false;
    }
    names = std::move(found.Value);
  }
  DataFileReader reader;
  for (const std::string& file : listed ? names : files) {
    Result<DataFileRead> read = reader.Read(file, which);
    // An empty file holds no company to report or to restore; a damaged one
    // read for its whole periods is the caller's to tell.
    if (read.Ok() && read.Value.Periods.empty() && read.Value.Damage.empty()) read.Error = {Failure::BadData};
    if (!read.Ok()) {
      io.Tell({.Kind = read.Error.Kind, .Where = file, .What = std::string(Reason(read.Error.Kind))});
      allRead = false;
      continue;
    }
    // Stopping early is not a failed read, so the result does not show it; RunExport learns of it
    // from its last Send.
    if (!use(file, read.Value)) break;
  }
  return allRead;
}

ReportedCompany ReportedFrom(const std::string& label, const DataFileRead& read) {
  const std::vector<CompanyRecord>& periods = read.Periods;
  // Needs at least one period, as back() of an empty vector is undefined. Of three periods the
  // third is current and the second becomes Before.
  ReportedCompany company{label, periods.back()};
  if (periods.size() > 1) company.Before = periods[periods.size() - 2];
  return company;
}

bool CompanyScreen::Start(const CommandLine& command, CommandStreams& io) {
  if (command.Where.empty()) return true;
  ParsedFilter parsed = ParseFilter(command.Where);
  if (!parsed.Ok()) {
    io.Tell({.Kind = Failure::Refused, .Where = "--where", .What = parsed.Fault.What});
    return false;
  }
  filter_ = std::move(parsed.Filter);
  return true;
}
